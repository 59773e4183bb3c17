" Indents a copy of $VORN_FIXTURE, its lines' indentation removed, with the
" indent file of editor/vim (shiftwidth 2), and writes the result to
" $VORN_RESULT; started by check_vim_indent.sh in Vim and in Neovim.
execute 'set runtimepath^=' . fnameescape($VORN_SOURCE_DIR . '/editor/vim')
filetype plugin indent on
syntax on
set shiftwidth=2 expandtab
execute 'edit' fnameescape(tempname() . '.vorn')
call setline(1, map(readfile($VORN_FIXTURE), {_, line -> substitute(line, '^\s\+', '', '')}))
syntax sync fromstart
normal! gg=G
call writefile(getline(1, '$'), $VORN_RESULT)
qall!
