// A small static file server for the web build: node serve.mjs DIR [HOST] [PORT]. Serves the
// wasm with its MIME type (the browser compiles it only so) and tells the browser not to keep
// stale copies of a build. PORT 0 picks a free port; the URL is printed on the first line.
import {createServer} from 'node:http';
import {networkInterfaces} from 'node:os';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize, sep} from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

export function serve(dir, host = '127.0.0.1', port = 8080) {
  const root = normalize(dir);
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== root && !file.startsWith(root.endsWith(sep) ? root : root + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, {'Content-Type': types[extname(file)] || 'application/octet-stream',
                          'Content-Length': body.length, 'Cache-Control': 'no-cache'});
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, host = '127.0.0.1', port = '8080'] = process.argv.slice(2);
  const server = await serve(dir, host, Number(port)).catch((e) => {
    console.error(`serve: cannot listen on ${host}:${port}: ${e.code === 'EADDRINUSE' ? 'the port is in use (PORT=... picks another)' : e.message}`);
    process.exit(1);
  });
  const at = server.address().port;
  if (host === '0.0.0.0') {
    // Every address of this machine on a network: open one of them on the phone.
    const addresses = Object.values(networkInterfaces()).flat().filter((a) => a.family === 'IPv4' && !a.internal);
    console.log(`Keepline: http://127.0.0.1:${at}/ here; on a phone on the same network:`);
    for (const a of addresses) console.log(`  http://${a.address}:${at}/`);
  } else {
    console.log(`Keepline: http://${host}:${at}/  (Ctrl+C stops)`);
  }
}
