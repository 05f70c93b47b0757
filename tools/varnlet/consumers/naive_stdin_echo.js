// A naive harness for STDIN_ECHO: hands all of its input (N lines, more
// than a pipe holds) to the child and waits until it is written before it
// reads any output. The tool writes each line back as it reads, so once its
// output is full it stops reading, and the input is never all written:
// both wait for each other forever. Says on standard error when it starts
// writing and when the input is written.
//
// usage: node naive_stdin_echo.js TOOL SCENARIO N
'use strict';
const { spawn } = require('child_process');
const { once } = require('events');
const readline = require('readline');

async function main() {
  const [tool, scenario, n] = process.argv.slice(2);
  const child = spawn(tool, ['-nosyslog_on_start', '-a', scenario, '-b', n],
                      { stdio: ['pipe', 'pipe', 'ignore'] });
  const closed = once(child, 'close');
  const lines = [];
  for (let i = 0; i < Number(n); ++i) lines.push(`input line ${i}\n`);
  process.stderr.write('writing the input\n');
  child.stdin.end(lines.join(''));
  await once(child.stdin, 'finish');
  process.stderr.write('input written\n');
  const bodies = [];
  for await (const line of readline.createInterface({ input: child.stdout, crlfDelay: Infinity })) {
    bodies.push(JSON.parse(line).body);
  }
  const [status] = await closed;
  console.log(JSON.stringify({ status, bodies }));
}

main();
