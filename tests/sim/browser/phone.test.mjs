// The phone page in a real browser (Debian's chromium): a click on Scan and
// then on Confirm changes the login state that vesk-sim reports.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { once } from 'node:events';
import { readFileSync } from 'node:fs';
import https from 'node:https';
import { chromium } from 'playwright-core';

const env = (name) => {
  const v = process.env[name];
  if (!v) throw new Error(`${name} is not set`);
  return v;
};

let sim;
let ports;
let browser;

function startSim() {
  sim = spawn(env('VESK_SIM_EXE'), ['--cert', env('VESK_SIM_CERT'), '--key', env('VESK_SIM_KEY'),
    '--free-ports', '--hold-ms', '1000'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    sim.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/vesk-sim ports control=(\d+) login=(\d+) web=(\d+) push=(\d+)/);
      if (m && !ports) {
        ports = { control: +m[1], login: +m[2], web: +m[3], push: +m[4] };
        resolve();
      }
    });
    sim.on('exit', (code) => reject(new Error(`vesk-sim ended with ${code}`)));
  });
}

function serviceGet(port, path, headers = {}) {  // a request of the program, over HTTPS with the test CA
  return new Promise((resolve, reject) => {
    https.get({ host: 'localhost', port, path, headers, ca: readFileSync(env('VESK_SIM_CA')) }, (res) => {
      let body = '';
      res.on('data', (c) => { body += c; });
      res.on('end', () => resolve(body));
    }).on('error', reject);
  });
}

async function serverState() {
  const res = await fetch(`http://127.0.0.1:${ports.control}/api/state`);
  return res.json();
}

async function waitForState(expected) {
  for (let i = 0; i < 50; i++) {
    if ((await serverState()).login === expected) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`the server never reported ${expected}`);
}

before(async () => {
  await startSim();
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  browser = await chromium.launch({ executablePath, headless: true, args: ['--no-sandbox'] });
});

after(async () => {
  if (browser) await browser.close();
  if (sim) {
    sim.kill('SIGTERM');
    await once(sim, 'exit');
  }
});

test('a click on Scan, then on Confirm, moves the login on', async () => {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${ports.control}/`);
  await page.locator('#login-state[data-state="none"]').waitFor();
  assert.equal(await page.locator('#contacts li').count(), 40);

  const loginPage = await serviceGet(ports.login, '/qrlogin?appid=aj444q59h9l47rsijn&type=login&lang=zh_CN&redirect_uri=x');
  assert.match(loginPage, /src="\/qrcode\/[A-Za-z0-9+\/]{10}==\?/);
  await page.locator('#login-state[data-state="waiting"]').waitFor();

  await page.click('#scan');
  await waitForState('scanned');
  await page.locator('#login-state[data-state="scanned"]').waitFor();

  await page.click('#confirm');
  await waitForState('confirmed');
  await page.locator('#login-state[data-state="confirmed"]').waitFor();
});

test('a message typed as a contact is queued for the client and shown in the chat', async () => {
  const { uuid } = await serverState();
  const poll = await serviceGet(ports.login, `/cgi-bin/mmwebwx-bin/login?uuid=${uuid}&tip=0&_=1`);
  const redirect = poll.match(/window\.redirect_uri="([^"]+)"/)[1];
  await serviceGet(ports.web, redirect.slice(redirect.indexOf('/cgi-bin')));
  await waitForState('logged-in');

  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${ports.control}/`);
  await page.locator('#contacts li').nth(1).click();
  await page.fill('#message', '你好，客户端');
  await page.click('#send');
  await page.locator('#chat li.phone', { hasText: '你好，客户端' }).waitFor();
  assert.equal((await serverState()).queued, 1);
  await page.screenshot({ path: process.env.VESK_SIM_SCREENSHOT || '/dev/null' });
});

test('a message of another kind is queued with the raw content of its kind', async () => {
  const before = (await serverState()).queued;
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${ports.control}/`);
  await page.locator('#contacts li').nth(2).click();
  await page.selectOption('#message-kind', '3');
  await page.click('#send');
  await page.locator('#chat li.phone', { hasText: '[图片 (3)]' }).waitFor();
  assert.equal((await serverState()).queued, before + 1);
});

test('the expiry button lets the waiting code expire', async () => {
  await serviceGet(ports.login, '/qrlogin?appid=aj444q59h9l47rsijn&type=login&lang=zh_CN&redirect_uri=x');
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${ports.control}/`);
  await page.locator('#login-state[data-state="waiting"]').waitFor();
  await page.click('#expire');
  await waitForState('expired');
  await page.locator('#login-state[data-state="expired"]').waitFor();
});

test('the conversation typed on the page is shown again after a reload', async () => {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${ports.control}/`);
  await page.locator('#contacts li').nth(1).click();
  await page.locator('#chat li.phone', { hasText: '你好，客户端' }).waitFor();
  await page.reload();
  await page.locator('#contacts li').nth(1).click();
  await page.locator('#chat li.phone', { hasText: '你好，客户端' }).waitFor();
});

test('a push login shows the phone a prompt whose 取消 and 确认登录 answer it', async () => {
  const { uin } = await serverState();
  const signIn = await (await fetch(`http://127.0.0.1:${ports.control}/api/sign-in`)).json();
  const cookie = { Cookie: `webwxuvid=${signIn.uvid}; webwx_auth_ticket=${signIn.authTicket}` };
  const ask = async (headers) => JSON.parse(
    await serviceGet(ports.web, `/cgi-bin/mmwebwx-bin/webwxpushloginurl?uin=${uin}`, headers));
  const poll = (uuid) => serviceGet(ports.login, `/cgi-bin/mmwebwx-bin/login?uuid=${uuid}&tip=1&_=1`);
  assert.equal((await ask({})).ret, '1', 'without the last login\'s cookies');

  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${ports.control}/`);
  const declined = await ask(cookie);
  assert.equal(declined.ret, '0');
  await page.locator('#push-prompt').waitFor({ state: 'visible' });
  await page.click('#push-cancel');
  await waitForState('expired');
  await page.locator('#push-prompt').waitFor({ state: 'hidden' });
  assert.match(await poll(declined.uuid), /window\.code=400;/);

  const confirmed = await ask(cookie);
  await page.locator('#push-prompt').waitFor({ state: 'visible' });
  await page.click('#push-confirm');
  await waitForState('confirmed');
  assert.match(await poll(confirmed.uuid), /window\.redirect_uri="/);
});

test('the session\'s developer details show only when asked for', async () => {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${ports.control}/`);
  await page.locator('#keys', { hasText: 'sid' }).waitFor({ state: 'attached' });
  assert.equal(await page.locator('#keys').isVisible(), false);
  await page.click('#details');
  await page.locator('#keys', { hasText: 'sid' }).waitFor({ state: 'visible' });
});

test('at a phone\'s width (390 px) nothing is wider than the screen', async () => {
  const page = await browser.newPage({ viewport: { width: 390, height: 844 } });
  await page.goto(`http://127.0.0.1:${ports.control}/`);
  await page.locator('#contacts li').first().waitFor();
  const widths = await page.evaluate(() => ({
    page: document.documentElement.scrollWidth,
    screen: window.innerWidth,
    widest: Math.max(...[...document.querySelectorAll('input, select, button, textarea')]
      .map((e) => e.getBoundingClientRect().right)),
  }));
  assert.ok(widths.page <= widths.screen, `the page scrolls sideways: ${JSON.stringify(widths)}`);
  assert.ok(widths.widest <= widths.screen, `a field overflows: ${JSON.stringify(widths)}`);
});

async function control(path, body) {
  const res = await fetch(`http://127.0.0.1:${ports.control}${path}`, body === undefined ? {} : {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
  });
  return res.json();
}

function servicePost(port, path, body) {  // the program's POST, with the live session's cookies
  return serverState().then((s) => new Promise((resolve, reject) => {
    const req = https.request({
      host: 'localhost', port, path, method: 'POST', ca: readFileSync(env('VESK_SIM_CA')),
      headers: { Cookie: `wxuin=${s.uin}; wxsid=${s.sid}; webwx_data_ticket=${s.dataTicket}`, 'Content-Type': 'application/json' },
    }, (res) => {
      let text = '';
      res.on('data', (c) => { text += c; });
      res.on('end', () => resolve(text));
    });
    req.on('error', reject);
    req.end(JSON.stringify(body));
  }));
}

async function sendAsClient(to, content) {
  const s = await serverState();
  return servicePost(ports.web, `/cgi-bin/mmwebwx-bin/webwxsendmsg?sid=${s.sid}&r=1`, {
    BaseRequest: { Uin: Number(s.uin), Sid: s.sid, Skey: s.skey, DeviceID: 'e829323553833479' },
    Msg: { Type: 1, Content: content, FromUserName: s.userName, ToUserName: to, LocalID: 1, ClientMsgId: 1 },
  });
}

async function lastQueued() {
  const { queued } = await control('/api/queued');
  return queued[queued.length - 1];
}

test('in a group the page speaks as the member chosen, mentions the user and shows the client\'s reply', async () => {
  assert.equal((await control('/api/account', { mode: 'real' })).ok, true);
  const { groups } = await control('/api/contacts');
  const group = groups[0];
  const member = group.members.find((m) => m.id.startsWith('s') && m.id !== 'self');
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${ports.control}/`);
  await page.locator(`#groups li[data-id="${group.id}"]`).click();
  await page.locator('#group-actions').waitFor({ state: 'visible' });
  await page.selectOption('#member', member.userName);
  await page.check('#mention');
  await page.fill('#message', '周六几点出发？');
  await page.click('#send');
  await page.locator('#chat li.phone', { hasText: '周六几点出发？' }).waitFor();
  assert.equal(await page.locator('#chat li.phone .who').last().textContent(), member.displayName || member.nickName);
  const sent = await lastQueued();
  assert.equal(sent.from, group.userName);
  assert.equal(sent.member, member.userName);
  assert.equal(sent.content, `${member.userName}:<br/>@岚岚\u2005周六几点出发？`);

  assert.match(await sendAsClient(group.userName, '八点，楼下见'), /"Ret": 0/);
  await page.locator('#chat li.client', { hasText: '八点，楼下见' }).waitFor();
});

test('the page revokes the last message and marks the chat read on the phone', async () => {
  const { groups } = await control('/api/contacts');
  const group = groups[0];
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${ports.control}/?chat=${group.id}`);
  await page.locator('#chat li.phone', { hasText: '周六几点出发？' }).waitFor();
  const before = await lastQueued();
  await page.click('#revoke');
  await waitFor(async () => (await lastQueued()).type === 10002);
  const revoke = await lastQueued();
  assert.equal(revoke.from, group.userName);
  assert.ok(revoke.content.includes(`&lt;msgid&gt;${before.msgId}&lt;/msgid&gt;`), revoke.content);
  await page.click('#read');
  await waitFor(async () => (await lastQueued()).type === 51);
  assert.equal((await lastQueued()).to, group.userName);
});

test('contacts are renamed, removed and added on the page, and a stranger writes', async () => {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${ports.control}/`);
  const second = page.locator('#contacts li').nth(2);
  const id = await second.getAttribute('data-id');
  await second.click();
  await page.fill('#new-name', '改过的名字');
  await page.click('#rename');
  await page.locator(`#contacts li[data-id="${id}"]`, { hasText: '改过的名字' }).waitFor();
  await page.click('#remove');
  await page.locator(`#contacts li[data-id="${id}"]`).waitFor({ state: 'detached' });
  await page.fill('#friend-name', '新认识的');
  await page.click('#add-friend button');
  await page.locator('#contacts li', { hasText: '新认识的' }).waitFor();
  await page.click('#stranger');
  await page.locator('#chat-title', { hasText: '陌生人' }).waitFor();
  await page.locator('#chat li.phone', { hasText: '你好，我是' }).waitFor();
  const { others } = await control('/api/contacts');
  assert.equal((await lastQueued()).from, others[others.length - 1].userName);
  assert.equal((await control('/api/account', { mode: 'classic' })).ok, true);
});

async function waitFor(check) {
  for (let i = 0; i < 50; i++) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail('never came');
}
