" Vim indent file
" Language:   vorn, a small stack-based scripting language
" Filenames:  *.vorn
"
" A line is indented one level ('shiftwidth') deeper than the line before
" for every block that line opens and leaves open, and one level less for
" every block it closes that opened on an earlier line; a line that begins
" with close braces is indented as the lines that opened their blocks.
"
" Only the braces of blocks count. With the vorn syntax on, they are the
" braces it highlights as vornBrace: a brace in a string outside every block,
" or in the middle of a word there (a{b), opens nothing, while inside a block
" every brace counts, as vorn reads it. Without syntax every brace counts.

if exists('b:did_indent')
  finish
endif
let b:did_indent = 1

setlocal autoindent
setlocal indentexpr=GetVornIndent(v:lnum)
setlocal indentkeys=0},!^F,o,O
let b:undo_indent = 'setlocal autoindent< indentexpr< indentkeys<'

if exists('*GetVornIndent')
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

function! s:IsBlockBrace(lnum, col) abort
  if get(b:, 'current_syntax', '') !=# 'vorn'
    return 1
  endif
  return synIDattr(synID(a:lnum, a:col, 0), 'name') ==# 'vornBrace'
endfunction

" [blocks the line opens and leaves open, blocks it closes that opened on an
" earlier line], close braces at the line's start left out of the second:
" they already moved the line itself.
function! s:Balance(lnum) abort
  let l:line = getline(a:lnum)
  let l:open = 0
  let l:closed = 0
  let l:at = match(l:line, '[{}]')
  while l:at >= 0
    if s:IsBlockBrace(a:lnum, l:at + 1)
      if l:line[l:at] ==# '{'
        let l:open += 1
      elseif l:open > 0
        let l:open -= 1
      elseif l:line[: l:at] !~# '^[[:space:]}]*$'
        let l:closed += 1
      endif
    endif
    let l:at = match(l:line, '[{}]', l:at + 1)
  endwhile
  return [l:open, l:closed]
endfunction

" The close braces of blocks that begin the line.
function! s:LeadingCloses(lnum) abort
  let l:line = getline(a:lnum)
  let l:count = 0
  let l:at = match(l:line, '\S')
  while l:at >= 0 && l:line[l:at] ==# '}' && s:IsBlockBrace(a:lnum, l:at + 1)
    let l:count += 1
    let l:at = match(l:line, '\S', l:at + 1)
  endwhile
  return l:count
endfunction

function! GetVornIndent(lnum) abort
  let l:previous = prevnonblank(a:lnum - 1)
  if l:previous == 0
    return 0
  endif
  let [l:open, l:closed] = s:Balance(l:previous)
  let l:levels = l:open - l:closed - s:LeadingCloses(a:lnum)
  return max([0, indent(l:previous) + l:levels * shiftwidth()])
endfunction

let &cpo = s:cpo_save
unlet s:cpo_save
