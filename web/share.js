// Share links: the script in the link's fragment, #code= and its UTF-8
// bytes compressed (raw DEFLATE) in URL-safe base64, so that it never goes
// to a server. web/tools/guide_page.js writes the guide's links the same
// way. A link's script is outside input: the page shows it in the editor
// as text and never runs it before the user does.
'use strict';

const kShareField = 'code';
// A link expands to this many bytes at most: a small link can hold a
// compressed script of gigabytes.
const kMostSharedBytes = 4 << 20;

function base64UrlFromBytes(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function bytesFromBase64Url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function readAll(stream, most) {
  const reader = stream.getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > most) {
      await reader.cancel();
      throw new Error(`the link's script is larger than ${most >> 20} MB`);
    }
    parts.push(value);
  }
  const joined = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    joined.set(part, at);
    at += part.length;
  }
  return joined;
}

async function shareLink(script) {
  const compressed = new Blob([script]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  const bytes = await readAll(compressed, Infinity);
  const link = new URL(location.href);
  link.hash = `${kShareField}=${base64UrlFromBytes(bytes)}`;
  return link.href;
}

// The script a fragment carries, or null when it carries none; throws when
// it carries one that cannot be read.
async function scriptFromFragment(fragment) {
  const fields = new URLSearchParams(fragment.replace(/^#/, ''));
  const encoded = fields.get(kShareField);
  if (encoded === null) return null;
  let compressed;
  try {
    compressed = bytesFromBase64Url(encoded);
  } catch {
    throw new Error('the link is damaged');
  }
  const stream = new Blob([compressed]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  let bytes;
  try {
    bytes = await readAll(stream, kMostSharedBytes);
  } catch (error) {
    throw new Error(error.message.startsWith('the link') ? error.message : 'the link is damaged');
  }
  return new TextDecoder('utf-8').decode(bytes);
}
