// The phone: plays the user's phone against vesk-sim's control interface.
'use strict';

const $ = (id) => document.getElementById(id);
let contacts = [];
let self = null;
// The user name of the open chat; ?chat=<user name> opens one at once.
let current = new URLSearchParams(location.search).get('chat');
let refuse = false;

async function api(path, body) {
  const init = body === undefined ? {} : {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
  };
  const res = await fetch(path, init);
  const json = await res.json();
  if (json && json.ok === false) $('status').textContent = json.error;
  return json;
}

function name(c) { return c.remarkName || c.nickName; }

function renderContacts() {
  const filter = $('filter').value.trim();
  const list = $('contacts');
  list.textContent = '';
  for (const c of contacts) {
    if (filter && !(c.nickName + c.remarkName).includes(filter)) continue;
    const li = document.createElement('li');
    li.dataset.userName = c.userName;
    li.textContent = c.nickName;
    if (c.remarkName) {
      const remark = document.createElement('span');
      remark.className = 'remark';
      remark.textContent = '(' + c.remarkName + ')';
      li.appendChild(remark);
    }
    if (c.userName === current) li.className = 'selected';
    li.addEventListener('click', () => { current = c.userName; renderContacts(); refresh(); });
    list.appendChild(li);
  }
  $('contact-count').textContent = contacts.length;
}

// A kind other than text shows as its name, e.g. "[图片 (3)]".
function shownContent(m) {
  if (m.type === 1) return m.content;
  const option = [...$('message-kind').options].find((o) => Number(o.value) === m.type);
  return '[' + (option ? option.textContent : m.type) + ']';
}

// Both sides come from vesk-sim, so a reload shows the conversation again.
function renderChat(sent, queued) {
  const chat = $('chat');
  chat.textContent = '';
  const c = contacts.find((x) => x.userName === current);
  $('chat-title').textContent = c ? '与 ' + name(c) + ' 聊天' : '选择一个联系人';
  if (!c) return;
  const items = [
    ...queued.filter((m) => m.from === current).map((m) => ({ ...m, content: shownContent(m), kind: 'phone' })),
    ...sent.filter((m) => m.to === current).map((m) => ({ ...m, kind: m.accepted ? 'client' : 'client refused' })),
  ].sort((a, b) => a.time - b.time);
  for (const m of items) {
    const li = document.createElement('li');
    li.className = m.kind;
    li.textContent = m.content;
    chat.appendChild(li);
  }
}

async function refresh() {
  const state = await api('/api/state');
  $('login-state').textContent = state.login + (state.loggedOut ? ' (已退出)' : '');
  $('login-state').dataset.state = state.login;
  $('keys').textContent = 'sid ' + (state.sid || '-') + ' · 同步键 ' +
    state.syncKeys.map((k) => k.Key + '_' + k.Val).join('|') + ' · 待送达 ' + state.queued;
  $('refuse').textContent = '拒绝发送: ' + (state.refuseSends ? '开' : '关');
  refuse = state.refuseSends !== 0;
  if (contacts.length !== state.contactCount || !self) await loadContacts();
  const [sent, queued] = await Promise.all([api('/api/sent'), api('/api/queued')]);
  renderChat(sent.sent, queued.queued);
}

async function loadContacts() {
  const list = await api('/api/contacts');
  contacts = list.contacts;
  self = list.self;
  $('self').textContent = self.nickName + ' · Uin ' + self.uin;
  $('account-size').value = contacts.length;
  renderContacts();
}

$('scan').addEventListener('click', () => api('/api/scan', {}).then(refresh));
$('confirm').addEventListener('click', () => api('/api/confirm', {}).then(refresh));
$('expire').addEventListener('click', () => api('/api/qr/expire', {}).then(refresh));
$('logout').addEventListener('click', () => api('/api/logout', {}).then(refresh));
$('filter').addEventListener('input', renderContacts);
// The developer's view of the session (sid, sync keys, the queue) only on request.
$('details').addEventListener('change', () => { document.body.classList.toggle('details', $('details').checked); });

$('compose').addEventListener('submit', async (e) => {
  e.preventDefault();
  const text = $('message').value;
  const type = Number($('message-kind').value);
  if (!current || (!text && type === 1)) return;
  // Another kind than text without a typed text: vesk-sim gives it the raw
  // content the service sends for that kind.
  const parts = !text ? [null] : $('batch').checked ? text.split('\n').filter((t) => t) : [text];
  const res = await api('/api/messages', {
    messages: parts.map((content) => (content === null ? { from: current, type } : { from: current, type, content })),
  });
  if (res.ok) $('message').value = '';
  refresh();
});

$('fault-form').addEventListener('submit', (e) => {
  e.preventDefault();
  api('/api/faults', {
    kind: $('fault-kind').value, match: $('fault-match').value,
    count: Number($('fault-count').value), ms: Number($('fault-ms').value),
  }).then((r) => { if (r.ok) $('status').textContent = '已注入 ' + $('fault-kind').value; });
});
$('fault-clear').addEventListener('click', () => api('/api/faults/clear', {}));
$('refuse').addEventListener('click', () => api('/api/refuse-sends', { count: refuse ? 0 : -1 }).then(refresh));
$('apply-settings').addEventListener('click', async () => {
  await api('/api/head-delay', { ms: Number($('head-delay').value) });
  await api('/api/account', { contacts: Number($('account-size').value) });
  await loadContacts();
});

refresh();
setInterval(refresh, 1000);
