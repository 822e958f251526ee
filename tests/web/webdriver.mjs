// A W3C WebDriver client, just the commands the browser tests use, over Node's fetch:
// WebKitGTK's driver speaks only this classic protocol. (selenium-webdriver would bring a
// helper that downloads drivers and has no WebKitGTK module of its own.)
import { spawn } from 'node:child_process';
import net from 'node:net';

// A port no one listens on now, for a driver to take.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// WebDriver's characters for the keys the tests press, by KeyboardEvent.code.
export const keyValues = {
  Enter: '\uE006',
  NumpadEnter: '\uE007',
  Space: ' ',
  ArrowLeft: '\uE012',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
  KeyR: 'r',
  KeyA: 'a',
};

// The WebDriver character for the key of KeyboardEvent.code `code`.
export function keyValue(code) {
  if (!(code in keyValues)) throw new Error(`no WebDriver key for ${code}`);
  return keyValues[code];
}

const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

export class WebDriver {
  #driver;
  #base;
  #session = null;
  output = ''; // what the driver and the browser it started wrote, as they wrote it

  // Starts the driver program at `path` and a session of the browser `capabilities` ask for.
  static async start(path, capabilities) {
    const client = new WebDriver();
    const port = await freePort();
    client.#driver = spawn(path, [`--port=${port}`], { stdio: ['ignore', 'pipe', 'pipe'] });
    for (const stream of [client.#driver.stdout, client.#driver.stderr]) {
      stream.setEncoding('utf8');
      stream.on('data', (text) => (client.output += text));
    }
    client.#base = `http://127.0.0.1:${port}`;
    for (let tries = 0; ; tries++) {
      const ready = await fetch(`${client.#base}/status`).then(
        (response) => response.ok,
        () => false,
      );
      if (ready) break;
      if (tries === 100) throw new Error(`${path} did not answer within 10 s: ${client.output}`);
      await sleep(100);
    }
    const { sessionId } = await client.#send('POST', '/session', {
      capabilities: { alwaysMatch: capabilities },
    });
    client.#session = `/session/${sessionId}`;
    return client;
  }

  async #send(method, path, body) {
    const response = await fetch(this.#base + path, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${path}: ${value.error}: ${value.message}`);
    return value;
  }

  // A command of the session: `path` after its own.
  command(method, path, body = method === 'POST' ? {} : undefined) {
    return this.#send(method, this.#session + path, body);
  }

  navigate(url) {
    return this.command('POST', '/url', { url });
  }

  refresh() {
    return this.command('POST', '/refresh');
  }

  // Runs `script` (a function body, its arguments in `arguments`) and returns its value,
  // the value a promise it returns settles with.
  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // Input: one action sequence per source, run tick by tick together.
  performActions(actions) {
    return this.command('POST', '/actions', { actions });
  }

  // The visible part of the page as PNG bytes.
  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  setWindowRect(rect) {
    return this.command('POST', '/window/rect', rect);
  }

  async quit() {
    if (this.#session !== null) await this.command('DELETE', '').catch(() => {});
    this.#session = null;
    if (this.#driver.exitCode === null) {
      const exited = new Promise((resolve) => this.#driver.once('exit', resolve));
      this.#driver.kill();
      await exited;
    }
  }
}
