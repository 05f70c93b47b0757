// A naive harness for a tool that leaves a process holding its output
// (DETACHED_HOLDS_OUTPUT, ORPHAN_HOLDS_OUTPUT): starts the tool in a process
// group of its own, kills the group to clean up once the tool has exited,
// and reports when the output has ended ('close'). A holder in the group
// dies with it and the end comes at once; one in a session of its own
// outlives the kill, and 'close' comes only when it lets go. Says on
// standard error when the group is killed.
//
// usage: node naive_detached_holds_output.js TOOL SCENARIO N
'use strict';
const { spawn } = require('child_process');
const readline = require('readline');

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
  process.stderr.write('group killed\n');
});
child.on('close', (status) => console.log(JSON.stringify({ status, bodies })));
