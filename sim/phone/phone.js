// The phone: plays the user's phone against vesk-sim's control interface.
'use strict';

const $ = (id) => document.getElementById(id);
let contacts = [];
let groups = [];
let others = [];  // people outside the directory: strangers, group members
let self = null;
// The open chat, by the id that lasts across logins (a real account's user
// names change at each one); ?chat=<user name or id> opens one at once.
let currentId = null;
let requested = new URLSearchParams(location.search).get('chat');
let refuse = false;
let accountVersion = -1;

async function api(path, body) {
  const init = body === undefined ? {} : {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
  };
  const res = await fetch(path, init);
  const json = await res.json();
  $('status').textContent = json && json.ok === false ? json.error : '';
  return json;
}

function name(c) { return c.remarkName || c.nickName; }
// A group without a name is named after its first three members, as the phone does.
function groupName(g) {
  return g.nickName || g.members.filter((m) => m.id !== 'self').slice(0, 3).map((m) => m.nickName).join('、');
}
function currentChat() {
  return contacts.find((c) => c.id === currentId) || groups.find((g) => g.id === currentId) ||
    others.find((c) => c.id === currentId) || null;
}
function isGroup(chat) { return chat && chat.members !== undefined; }

function open(id) {
  currentId = id;
  renderLists();
  refresh();
}

function renderLists() {
  const filter = $('filter').value.trim();
  const list = $('contacts');
  list.textContent = '';
  for (const c of contacts) {
    if (filter && !(c.nickName + c.remarkName).includes(filter)) continue;
    const li = document.createElement('li');
    li.dataset.userName = c.userName;
    li.dataset.id = c.id;
    li.textContent = c.nickName;
    if (c.remarkName) {
      const remark = document.createElement('span');
      remark.className = 'remark';
      remark.textContent = '(' + c.remarkName + ')';
      li.appendChild(remark);
    }
    if (c.id === currentId) li.className = 'selected';
    li.addEventListener('click', () => open(c.id));
    list.appendChild(li);
  }
  const glist = $('groups');
  glist.textContent = '';
  for (const g of groups) {
    if (filter && !groupName(g).includes(filter)) continue;
    const li = document.createElement('li');
    li.dataset.userName = g.userName;
    li.dataset.id = g.id;
    li.className = 'group' + (g.id === currentId ? ' selected' : '');
    li.textContent = groupName(g) + (g.saved ? '' : ' (未保存)');
    li.addEventListener('click', () => open(g.id));
    glist.appendChild(li);
  }
  $('contact-count').textContent = contacts.length;
  $('group-count').textContent = groups.length;
  renderGroupActions();
}

function renderGroupActions() {
  const chat = currentChat();
  $('chat-actions').hidden = !chat;
  $('group-actions').hidden = !isGroup(chat);
  if (!isGroup(chat)) return;
  const select = $('member');
  const chosen = select.value;
  select.textContent = '';
  for (const m of chat.members) {
    if (m.id === 'self') continue;
    const option = document.createElement('option');
    option.value = m.userName;
    option.textContent = (m.displayName || m.nickName) + (m.id.startsWith('s') ? ' (非好友)' : '');
    select.appendChild(option);
  }
  if ([...select.options].some((o) => o.value === chosen)) select.value = chosen;
}

// A kind other than text shows as its name, e.g. "[图片 (3)]".
function shownContent(m) {
  const content = m.member ? m.content.slice(m.content.indexOf(':<br/>') + 6) : m.content;
  if (m.type === 1) return content;
  const option = [...$('message-kind').options].find((o) => Number(o.value) === m.type);
  return '[' + (option ? option.textContent : m.type) + ']';
}

function memberName(chat, userName) {
  const m = chat.members.find((x) => x.userName === userName);
  return m ? m.displayName || m.nickName : userName;
}

// Both sides come from vesk-sim, so a reload shows the conversation again.
function renderChat(sent, queued) {
  const chat = $('chat');
  chat.textContent = '';
  const c = currentChat();
  $('chat-title').textContent = !c ? '选择一个联系人' : isGroup(c) ? '群聊 ' + groupName(c) : '与 ' + name(c) + ' 聊天';
  if (!c) return;
  const me = self ? self.userName : '';
  const items = [
    ...queued.filter((m) => m.from === c.userName && m.type !== 51)
      .map((m) => ({ ...m, content: shownContent(m), kind: 'phone', who: m.member ? memberName(c, m.member) : '' })),
    ...queued.filter((m) => m.from === me && m.to === c.userName && m.type !== 51)
      .map((m) => ({ ...m, kind: 'phone own', who: '我 (手机)' })),
    ...sent.filter((m) => m.to === c.userName).map((m) => ({ ...m, kind: m.accepted ? 'client' : 'client refused' })),
  ].sort((a, b) => a.time - b.time);
  for (const m of items) {
    const li = document.createElement('li');
    li.className = m.kind;
    if (m.who) {
      const who = document.createElement('span');
      who.className = 'who';
      who.textContent = m.who;
      li.appendChild(who);
    }
    li.appendChild(document.createTextNode(m.content));
    chat.appendChild(li);
  }
}

async function refresh() {
  const state = await api('/api/state');
  $('login-state').textContent = state.login + (state.loggedOut ? ' (已退出)' : '');
  $('login-state').dataset.state = state.login;
  // A push login asks the phone: no code to scan, a prompt to answer.
  $('push-prompt').hidden = state.login !== 'push-waiting';
  $('keys').textContent = 'sid ' + (state.sid || '-') + ' · 同步键 ' +
    state.syncKeys.map((k) => k.Key + '_' + k.Val).join('|') + ' · 待送达 ' + state.queued;
  $('refuse').textContent = '拒绝发送: ' + (state.refuseSends ? '开' : '关');
  refuse = state.refuseSends !== 0;
  if (state.accountVersion !== accountVersion || !self) {
    accountVersion = state.accountVersion;
    await loadContacts(state);
  }
  const [sent, queued] = await Promise.all([api('/api/sent'), api('/api/queued')]);
  renderChat(sent.sent, queued.queued);
}

async function loadContacts(state) {
  const list = await api('/api/contacts');
  contacts = list.contacts;
  groups = list.groups;
  others = list.others;
  self = list.self;
  if (requested) {
    const chat = [...contacts, ...groups].find((c) => c.userName === requested || c.id === requested);
    if (chat) currentId = chat.id;
    requested = null;
  }
  $('self').textContent = self.nickName + ' · Uin ' + self.uin;
  $('account-size').value = contacts.length;
  $('account-mode').value = state.account;
  $('page-size').value = state.pageSize;
  renderLists();
}

$('scan').addEventListener('click', () => api('/api/scan', {}).then(refresh));
$('confirm').addEventListener('click', () => api('/api/confirm', {}).then(refresh));
$('push-confirm').addEventListener('click', () => api('/api/confirm', {}).then(refresh));
$('push-cancel').addEventListener('click', () => api('/api/push-login/decline', {}).then(refresh));
$('expire').addEventListener('click', () => api('/api/qr/expire', {}).then(refresh));
$('logout').addEventListener('click', () => api('/api/logout', {}).then(refresh));
$('filter').addEventListener('input', renderLists);
// The developer's view of the session (sid, sync keys, the queue) only on request.
$('details').addEventListener('change', () => { document.body.classList.toggle('details', $('details').checked); });

$('compose').addEventListener('submit', async (e) => {
  e.preventDefault();
  const chat = currentChat();
  const text = $('message').value;
  const type = Number($('message-kind').value);
  if (!chat || (!text && type === 1)) return;
  // In a group the phone speaks as the member chosen, and may mention the user.
  const extra = isGroup(chat) ? { member: $('member').value, mention: $('mention').checked } : {};
  // Another kind than text without a typed text: vesk-sim gives it the raw
  // content the service sends for that kind.
  const parts = !text ? [null] : $('batch').checked ? text.split('\n').filter((t) => t) : [text];
  const res = await api('/api/messages', {
    messages: parts.map((content) => ({ from: chat.userName, type, ...extra, ...(content === null ? {} : { content }) })),
  });
  if (res.ok) $('message').value = '';
  refresh();
});

const onChat = (action) => async () => {
  const chat = currentChat();
  if (chat) await action(chat);
  refresh();
};
$('rename').addEventListener('click', onChat((c) =>
  api('/api/contacts/rename', { userName: c.userName, nickName: $('new-name').value })));
$('remark').addEventListener('click', onChat((c) =>
  api('/api/contacts/rename', { userName: c.userName, remarkName: $('new-name').value })));
$('remove').addEventListener('click', onChat(async (c) => {
  if ((await api('/api/contacts/remove', { userName: c.userName })).ok) currentId = null;
}));
$('read').addEventListener('click', onChat((c) => api('/api/read-on-phone', { userName: c.userName })));
$('revoke').addEventListener('click', onChat((c) => api('/api/revoke', { chat: c.userName })));
$('member-leave').addEventListener('click', onChat((c) =>
  api('/api/groups/members', { group: c.userName, remove: [$('member').value] })));
$('member-join').addEventListener('click', onChat((c) =>
  api('/api/groups/members', { group: c.userName, addNew: [$('joiner-name').value] })));
$('add-friend').addEventListener('submit', async (e) => {
  e.preventDefault();
  const res = await api('/api/contacts/add', { nickName: $('friend-name').value });
  if (res.ok) { $('friend-name').value = ''; requested = res.id; }
  refresh();
});
// Someone outside every list writes: the chat opens with them.
$('stranger').addEventListener('click', async () => {
  const who = await api('/api/strangers', {});
  if (!who.ok) return;
  await api('/api/messages', { from: who.userName, content: '你好，我是' + who.nickName });
  currentId = who.id;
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
  await api('/api/account', {
    contacts: Number($('account-size').value), mode: $('account-mode').value, pageSize: Number($('page-size').value),
  });
  refresh();
});

refresh();
setInterval(refresh, 1000);
