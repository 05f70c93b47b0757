// A careful harness for a tool that leaves a process holding its output:
// as the naive one, but once the tool has exited it gives the output a
// deadline to end and then destroys its end of the pipe, instead of
// waiting for an end that a process the harness cannot kill may put off.
//
// usage: node careful_detached_holds_output.js TOOL SCENARIO N
'use strict';
const { spawn } = require('child_process');
const readline = require('readline');

const DEADLINE_MS = 500;

const [tool, scenario, n] = process.argv.slice(2);
const child = spawn(tool, ['-nosyslog_on_start', '-a', scenario, '-b', n],
                    { stdio: ['ignore', 'pipe', 'ignore'], detached: true });
const bodies = [];
readline.createInterface({ input: child.stdout, crlfDelay: Infinity })
    .on('line', (line) => bodies.push(JSON.parse(line).body));
child.on('exit', () => {
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch (error) {
    if (error.code !== 'ESRCH') throw error;  // ESRCH: nobody left in the group
  }
  setTimeout(() => child.stdout.destroy(), DEADLINE_MS).unref();
});
child.on('close', (status) => console.log(JSON.stringify({ status, bodies })));
