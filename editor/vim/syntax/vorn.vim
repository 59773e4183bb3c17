" Vim syntax file
" Language:   vorn, a small stack-based scripting language
" Filenames:  *.vorn
"
" A vorn script has three kinds of token: words, "string literals" and
" { blocks }. Only the bytes 1 to 32 separate tokens, and only the first byte
" of a token decides its kind, so a keyword is highlighted only as a whole
" word: "if" is a keyword, "if{" and "x;" are not. A literal needs no blank
" after it, so a token may also start right after a closing quote or brace.

if exists('b:current_syntax')
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

syntax case match
syntax sync fromstart

" Where a token may start, and where a word ends.
let s:token_start = '\%(^\|[\x01-\x20"}]\)\@<='
let s:word_end = '\%([\x01-\x20]\|$\)\@='

" Highlights every word of `words` that stands as a whole word, as `group`.
function! s:Words(group, words) abort
  let l:escaped = map(copy(a:words), {_, word -> escape(word, '\.*[~$^')})
  execute 'syntax match' a:group '#' . s:token_start . '\%(' . join(l:escaped, '\|') . '\)' . s:word_end . '#'
  execute 'syntax cluster vornCode add=' . a:group
endfunction

" The keywords, grouped by what they do. The empty word that ends every run
" is a keyword too, but it can never be written.
call s:Words('vornStack',       [';'])
call s:Words('vornVariable',    ['$', '='])
call s:Words('vornArithmetic',  ['+', '-', '*', '/', '.'])
call s:Words('vornComparison',  ['<', '<=', '>', '>=', '==', '!=', '===', '!=='])
call s:Words('vornControl',     ['!', 'if', 'while', '?', 'return'])
call s:Words('vornOutput',      ['print', 'println', 'HelloWorld'])
call s:Words('vornConversion',  ['int', 'float', 'string'])

" Words that the conversions read as numbers; they are strings until then.
execute 'syntax match vornNumber #' . s:token_start . '[+-]\=\%(\d\+\.\=\d*\|\.\d\+\)\%([eE][+-]\=\d\+\)\=' . s:word_end . '#'
syntax cluster vornCode add=vornNumber

" Only \n and \r are translated; a backslash before any other byte gives
" that byte.
syntax match vornEscape #\\\_.# contained
syntax match vornSpecialEscape #\\[nr]# contained
syntax match vornBlockEscape #\\\_[^{}]# contained

" Inside a block every brace counts, also one in a string or in the middle of
" a word: the block ends where its braces balance, and its strings are read
" only when it runs. So a string in a block also ends before a brace.
execute 'syntax region vornBlockString contained start=#' . s:token_start . '"# skip=#\\\_[^{}]# end=#"\|\ze[{}]# contains=vornBlockEscape,vornSpecialEscape'
syntax region vornInnerBraces contained transparent matchgroup=vornBrace start=#{# end=#}# contains=@vornCode,vornInnerBraces,vornBlockString
execute 'syntax region vornBlock matchgroup=vornBrace start=#' . s:token_start . '{# end=#}# contains=@vornCode,vornInnerBraces,vornBlockString'
syntax cluster vornCode add=vornBlock

" Outside every block, strings are plain string literals that may hold any
" byte, braces included.
execute 'syntax region vornString start=#' . s:token_start . '"# skip=#\\\_.# end=#"# contains=vornEscape,vornSpecialEscape'

highlight default link vornStack         Statement
highlight default link vornVariable      Identifier
highlight default link vornArithmetic    Operator
highlight default link vornComparison    Operator
highlight default link vornControl       Conditional
highlight default link vornOutput        Function
highlight default link vornConversion    Type
highlight default link vornNumber        Number
highlight default link vornString        String
highlight default link vornBlockString   String
highlight default link vornEscape        SpecialChar
highlight default link vornSpecialEscape SpecialChar
highlight default link vornBlockEscape   SpecialChar
highlight default link vornBrace         Delimiter

let b:current_syntax = 'vorn'
let &cpo = s:cpo_save
unlet s:cpo_save
