// A careful harness for STDIN_CLOSED: the same, with an 'error' listener on
// the child's standard input that takes EPIPE as the child's choice not to
// read its input; any other error still ends the harness.
//
// usage: node careful_stdin_closed.js TOOL SCENARIO N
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
child.stdin.end('an input line\n'.repeat(100000));
child.on('close', (status) => console.log(JSON.stringify({ status, bodies })));
