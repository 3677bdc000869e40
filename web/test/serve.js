// Serves one folder's files on 127.0.0.1 (a port the system picks) for the browser tests.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Resolves with the server, its address and the addresses asked for (`asked`) once it listens.
// `extra` maps further paths to the texts served there (text/plain).
function serveFolder(folder, extra = {}) {
  const root = path.resolve(folder);
  const asked = [];
  const server = http.createServer((request, response) => {
    asked.push(request.url);
    const name = decodeURIComponent(new URL(request.url, 'http://here').pathname);
    if (Object.prototype.hasOwnProperty.call(extra, name)) {
      response.writeHead(200, {'Content-Type': 'text/plain; charset=utf-8',
                               'Cache-Control': 'no-store'});
      response.end(extra[name]);
      return;
    }
    const file = path.join(root, path.normalize(name));
    // Nothing outside the folder, whatever the address says.
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': Types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => {
    resolve({server, address: `http://127.0.0.1:${server.address().port}`, asked});
  }));
}

module.exports = {serveFolder};
