-- vornkit lsp in Neovim, through its built-in client, as a user has it:
-- a script with mistakes is opened, its diagnostics come, hover shows its
-- window, go to definition moves the cursor, and a change brings new
-- diagnostics. Every answer is written to standard output as it was seen;
-- the first one that is not what it should be ends Neovim with status 1.
--
-- Run by lsp_neovim.sh: nvim --headless -u NONE -c 'luafile lsp_neovim.lua',
-- with VORNKIT and SCRIPT in the environment.
local vornkit = assert(os.getenv('VORNKIT'), 'VORNKIT is not set')
local script = assert(os.getenv('SCRIPT'), 'SCRIPT is not set')
local timeout = 10000

local function say(line)
  io.stdout:write(line, '\n')
end

local function fail(message)
  say('FAILED: ' .. message)
  io.stdout:flush()
  os.exit(1)
end

local function check(condition, message)
  if not condition then fail(message) end
end

local function wait_for(what, condition)
  if not vim.wait(timeout, condition, 20) then fail('no ' .. what .. ' within ' .. timeout .. ' ms') end
end

vim.cmd('edit ' .. vim.fn.fnameescape(script))
local buffer = vim.api.nvim_get_current_buf()
vim.bo[buffer].filetype = 'vorn'
local client_id = vim.lsp.start_client({
  name = 'vornkit',
  cmd = { vornkit, 'lsp' },
  root_dir = vim.fn.fnamemodify(script, ':h'),
})
check(client_id, 'the client did not start')
vim.lsp.buf_attach_client(buffer, client_id)

-- Diagnostics, as vim.diagnostic keeps them: 0-based lines and columns.
wait_for('diagnostics', function() return #vim.diagnostic.get(buffer) > 0 end)
local diagnostics = vim.diagnostic.get(buffer)
table.sort(diagnostics, function(a, b) return a.lnum < b.lnum end)
local seen = {}
for _, d in ipairs(diagnostics) do
  say(string.format('diagnostic %d:%d-%d severity %d [%s] %s', d.lnum + 1, d.col + 1,
    d.end_col + 1, d.severity, d.code or d.user_data.lsp.code, d.message))
  seen[#seen + 1] = string.format('%d:%d %s', d.lnum + 1, d.col + 1, d.code or d.user_data.lsp.code)
end
check(table.concat(seen, ', ') ==
  '3:12 misspelt-keyword, 4:1 unused-variable, 5:1 unknown-variable, 6:5 empty-stack, 7:1 open-string',
  'the diagnostics are not the checker\'s')
check(diagnostics[5].severity == vim.diagnostic.severity.ERROR, 'open-string is no error')

-- Hover opens a floating window with the description.
local function hover_lines(row, col)
  for _, window in ipairs(vim.api.nvim_list_wins()) do
    if vim.api.nvim_win_get_config(window).relative ~= '' then vim.api.nvim_win_close(window, true) end
  end
  vim.api.nvim_win_set_cursor(0, { row, col })
  vim.lsp.buf.hover()
  local lines
  wait_for('hover window', function()
    for _, window in ipairs(vim.api.nvim_list_wins()) do
      if vim.api.nvim_win_get_config(window).relative ~= '' then
        lines = vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(window), 0, -1, false)
        return true
      end
    end
    return false
  end)
  local shown = table.concat(lines, '\n')
  say(string.format('hover %d:%d shows: %s', row, col + 1, shown:gsub('\n', ' | ')))
  return shown
end

local keyword = hover_lines(5, 9) -- println
check(keyword:find('println', 1, true) and keyword:find('takes 1 value, pushes nothing', 1, true)
  and keyword:find("writes the value's text and a line feed", 1, true),
  'the hover of println does not tell its effect and what it does')
local variable = hover_lines(3, 2) -- square
check(variable:find('variable holding a block: stored on line 2; read on line 3', 1, true)
  and variable:find('{ n $ n $ * }', 1, true), 'the hover of square does not show its block')

-- Go to definition: from the read of square on line 3 to its store on line 2.
vim.api.nvim_win_set_cursor(0, { 3, 2 })
vim.lsp.buf.definition()
wait_for('jump to the definition', function() return vim.api.nvim_win_get_cursor(0)[1] == 2 end)
local cursor = vim.api.nvim_win_get_cursor(0)
say(string.format('definition of square from 3:3 goes to %d:%d', cursor[1], cursor[2] + 1))
check(cursor[2] == 0, 'the definition is not at the name')

-- A change: mending the misspelt keyword leaves four diagnostics.
vim.api.nvim_buf_set_text(buffer, 2, 11, 2, 17, { 'println' })
wait_for('new diagnostics', function() return #vim.diagnostic.get(buffer) == 4 end)
say('after mending prinln: ' .. #vim.diagnostic.get(buffer) .. ' diagnostics')

vim.lsp.stop_client(client_id)
wait_for('the server to stop', function() return vim.lsp.get_client_by_id(client_id) == nil end)
say('ok')
io.stdout:flush()
vim.cmd('qall!')
