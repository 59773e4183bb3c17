// Writes the language guide as a page of its own for the playground, so that
// its link works offline and from any static server: the guide's Markdown
// rendered by markdown-it, its headings with the anchors that its own links
// (and GitHub's) use, a list of contents beside the text, and under each
// example a link that opens it in the playground. Fails when a link of the
// guide to one of its own headings leads nowhere.
//
//   node web/tools/guide_page.js docs/language.md web/generated/language.html
'use strict';
const fs = require('fs');
const zlib = require('zlib');
const MarkdownIt = require('markdown-it');

// The anchor GitHub gives a heading: its text in lower case, without
// punctuation, blanks turned into hyphens; a repeated one gets -1, -2, ...
function slugger() {
  const seen = new Map();
  return (text) => {
    const base = text.toLowerCase().replace(/[^\p{L}\p{N}\s_-]/gu, '').replace(/\s/g, '-');
    const times = seen.get(base) || 0;
    seen.set(base, times + 1);
    return times ? `${base}-${times}` : base;
  };
}

function headingText(inline) {
  return inline.children.filter((t) => t.type === 'text' || t.type === 'code_inline').map((t) => t.content).join('');
}

// The playground's share link for a script (web/share.js reads it).
function playgroundLink(script) {
  return `../index.html#code=${zlib.deflateRawSync(Buffer.from(script, 'utf8')).toString('base64url')}`;
}

function escapeHtml(text) {
  return text.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
}

function renderGuide(markdown) {
  const md = new MarkdownIt({ html: false, linkify: false, typographer: false });
  const contents = [];
  md.core.ruler.push('heading_anchors', (state) => {
    const slug = slugger();
    state.tokens.forEach((token, i) => {
      if (token.type !== 'heading_open') return;
      const text = headingText(state.tokens[i + 1]);
      const id = slug(text);
      token.attrSet('id', id);
      if (token.tag === 'h2') contents.push({ id, html: md.renderInline(state.tokens[i + 1].content) });
    });
  });
  const fence = md.renderer.rules.fence;
  md.renderer.rules.fence = (tokens, i, options, env, self) => {
    const token = tokens[i];
    const [language, ...rest] = token.info.trim().split(/\s+/);
    const code = escapeHtml(token.content);
    if (language === 'vorn') {
      const script = token.content.replace(/\n$/, '');
      return `<div class="example"><pre class="vorn"><code>${code}</code></pre>` +
        `<a class="open" href="${escapeHtml(playgroundLink(script))}">Open in the playground</a></div>\n`;
    }
    if (language === 'output') {
      const status = rest.map((field) => field.match(/^status=(\d+)$/)).find(Boolean);
      const caption = status ? `Output, exit status ${status[1]}` : 'Output';
      return `<figure class="output"><figcaption>${caption}</figcaption><pre><code>${code}</code></pre></figure>\n`;
    }
    return fence(tokens, i, options, env, self);
  };
  const body = md.render(markdown);
  return { body, contents };
}

function checkLinks(body) {
  const ids = new Set([...body.matchAll(/ id="([^"]+)"/g)].map((m) => m[1]));
  const broken = [...body.matchAll(/ href="#([^"]+)"/g)].map((m) => m[1]).filter((id) => !ids.has(id));
  if (broken.length) throw new Error(`links to no heading: ${[...new Set(broken)].map((id) => `#${id}`).join(', ')}`);
}

function page({ body, contents }) {
  const list = contents.map((c) => `<li><a href="#${c.id}">${c.html}</a></li>`).join('\n');
  return `<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>The vorn language</title>
<link rel="stylesheet" href="../theme.css">
<link rel="stylesheet" href="../guide.css">
</head>
<body>
<nav aria-label="Contents">
<p><a href="../index.html">← The playground</a></p>
<h2>Contents</h2>
<ol>
${list}
</ol>
</nav>
<main>
${body}</main>
</body>
</html>
`;
}

const [input, output] = process.argv.slice(2);
const guide = renderGuide(fs.readFileSync(input, 'utf8'));
checkLinks(guide.body);
fs.writeFileSync(output, page(guide));
