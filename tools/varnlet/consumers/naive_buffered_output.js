// A naive harness for BUFFERED_OUTPUT: takes each 'data' chunk of the
// tool's output as whole lines. A block-buffered writer cuts lines where
// its blocks end, so a chunk can end inside a line, and parsing that half
// line throws a SyntaxError that ends the harness.
//
// usage: node naive_buffered_output.js TOOL SCENARIO N
'use strict';
const { spawn } = require('child_process');

const [tool, scenario, n] = process.argv.slice(2);
const child = spawn(tool, ['-nosyslog_on_start', '-a', scenario, '-b', n],
                    { stdio: ['ignore', 'pipe', 'ignore'] });
const bodies = [];
child.stdout.on('data', (chunk) => {
  for (const line of chunk.toString().split('\n')) {
    if (line !== '') bodies.push(JSON.parse(line).body);  // SyntaxError
  }
});
child.on('close', (status) => console.log(JSON.stringify({ status, bodies })));
