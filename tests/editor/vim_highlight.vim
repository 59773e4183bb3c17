" Highlights a few lines of vorn with editor/vim and checks the syntax group
" of chosen tokens; started by check_vim_syntax.sh, which passes the source
" directory and the result file in $VORN_SOURCE_DIR and $VORN_RESULT. Every
" fault found becomes one line of the result file.
let s:faults = []
execute 'set runtimepath^=' . fnameescape($VORN_SOURCE_DIR . '/editor/vim')
filetype on
syntax on

" A file named *.vorn must get the vorn syntax.
execute 'edit' fnameescape(tempname() . '.vorn')
if &filetype !=# 'vorn'
  call add(s:faults, 'a .vorn file gets filetype "' . &filetype . '"')
endif

call setline(1, [
      \ '"a\nb" println if{ x; -3.5e2 12abc',
      \ '{ "in" print { 1 2 + } ! a{b} } !',
      \ '{x}if "{ in a string }" ;',
      \ '{ "}" }',
      \ ])
syntax sync fromstart

" [line, text, which occurrence of text on that line, expected group]; the
" group of the text's first character is checked, '' for none. As in vorn,
" a brace in a string inside a block still closes the block (line 4).
let s:expectations = [
      \ [1, '"a', 1, 'vornString'],
      \ [1, '\n', 1, 'vornSpecialEscape'],
      \ [1, 'println', 1, 'vornOutput'],
      \ [1, 'if{', 1, ''],
      \ [1, 'x;', 1, ''],
      \ [1, '-3.5e2', 1, 'vornNumber'],
      \ [1, '12abc', 1, ''],
      \ [2, 'print', 1, 'vornOutput'],
      \ [2, '+', 1, 'vornArithmetic'],
      \ [2, '!', 1, 'vornControl'],
      \ [2, '!', 2, 'vornControl'],
      \ [2, '}', 3, 'vornBrace'],
      \ [3, 'if', 1, 'vornControl'],
      \ [3, '{ in', 1, 'vornString'],
      \ [3, ';', 1, 'vornStack'],
      \ [4, '}', 1, 'vornBrace'],
      \ ]

for [s:line, s:text, s:occurrence, s:group] in s:expectations
  let s:column = -1
  for s:i in range(s:occurrence)
    let s:column = stridx(getline(s:line), s:text, s:column + 1)
  endfor
  if s:column < 0
    call add(s:faults, 'line ' . s:line . ' has no "' . s:text . '"')
    continue
  endif
  let s:name = synIDattr(synID(s:line, s:column + 1, 1), 'name')
  if s:name !=# s:group
    call add(s:faults, 'line ' . s:line . ', "' . s:text . '" #' . s:occurrence
          \ . ': group "' . s:name . '", expected "' . s:group . '"')
  endif
endfor

if v:errmsg !=# ''
  call add(s:faults, 'vim reported: ' . v:errmsg)
endif
call writefile(s:faults, $VORN_RESULT)
qall!
