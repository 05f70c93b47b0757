// A careful harness for BUFFERED_OUTPUT: keeps the part of a line that a
// chunk ends in until the rest comes (here through readline, which does
// so), and parses only whole lines.
//
// usage: node careful_buffered_output.js TOOL SCENARIO N
'use strict';
const { spawn } = require('child_process');
const readline = require('readline');

const [tool, scenario, n] = process.argv.slice(2);
const child = spawn(tool, ['-nosyslog_on_start', '-a', scenario, '-b', n],
                    { stdio: ['ignore', 'pipe', 'ignore'] });
const bodies = [];
readline.createInterface({ input: child.stdout, crlfDelay: Infinity })
    .on('line', (line) => bodies.push(JSON.parse(line).body));
child.on('close', (status) => console.log(JSON.stringify({ status, bodies })));
