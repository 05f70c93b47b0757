// A careful harness for STDIN_ECHO: reads the output from the start while
// the input is being written, so neither pipe stays full; an EPIPE on the
// input (a child that stops reading) is no error.
//
// usage: node careful_stdin_echo.js TOOL SCENARIO N
'use strict';
const { spawn } = require('child_process');
const readline = require('readline');

const [tool, scenario, n] = process.argv.slice(2);
const child = spawn(tool, ['-nosyslog_on_start', '-a', scenario, '-b', n],
                    { stdio: ['pipe', 'pipe', 'ignore'] });
const bodies = [];
readline.createInterface({ input: child.stdout, crlfDelay: Infinity })
    .on('line', (line) => bodies.push(JSON.parse(line).body));
child.stdin.on('error', (error) => {
  if (error.code !== 'EPIPE') throw error;
});
const lines = [];
for (let i = 0; i < Number(n); ++i) lines.push(`input line ${i}\n`);
child.stdin.end(lines.join(''));
child.on('close', (status) => console.log(JSON.stringify({ status, bodies })));
