// Runs the Khronos glTF Validator on every file named on the command line (a .gltf finds its
// buffers beside it) and prints each file's counts and messages. Exits 1 when any file has an
// error, 2 when one cannot be read.
import fs from 'node:fs';
import path from 'node:path';
import validator from 'gltf-validator';

const severity = ['error', 'warning', 'info', 'hint'];
let status = 0;
for (const file of process.argv.slice(2)) {
  let report;
  try {
    report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
      uri: file,
      externalResourceFunction: async (uri) =>
        new Uint8Array(fs.readFileSync(path.resolve(path.dirname(file), decodeURIComponent(uri)))),
    });
  } catch (e) {
    console.log(`${file}: cannot be validated: ${e}`);
    status = 2;
    continue;
  }
  const i = report.issues;
  console.log(`${file}: ${i.numErrors} errors, ${i.numWarnings} warnings, ${i.numInfos} infos, ` +
              `${i.numHints} hints`);
  for (const m of i.messages)
    if (m.severity <= 1) console.log(`  ${severity[m.severity]} ${m.code} ${m.pointer ?? ''}: ${m.message}`);
  if (i.numErrors > 0 && status === 0) status = 1;
}
process.exit(status);
