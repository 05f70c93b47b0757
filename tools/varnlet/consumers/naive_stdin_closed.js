// A naive harness for STDIN_CLOSED: starts the tool, writes its input and
// reads the output, with no 'error' listener on the child's standard
// input. The tool has closed its standard input, so the write fails with
// EPIPE, and the unhandled 'error' event ends the harness.
//
// usage: node naive_stdin_closed.js TOOL SCENARIO N
'use strict';
const { spawn } = require('child_process');
const readline = require('readline');

const [tool, scenario, n] = process.argv.slice(2);
const child = spawn(tool, ['-nosyslog_on_start', '-a', scenario, '-b', n],
                    { stdio: ['pipe', 'pipe', 'ignore'] });
const bodies = [];
readline.createInterface({ input: child.stdout, crlfDelay: Infinity })
    .on('line', (line) => bodies.push(JSON.parse(line).body));
child.stdin.end('an input line\n'.repeat(100000));  // 'error': write EPIPE
child.on('close', (status) => console.log(JSON.stringify({ status, bodies })));
