" Files ending in .vorn, and scripts whose #! line runs vorn.
autocmd BufNewFile,BufRead *.vorn setfiletype vorn
autocmd BufNewFile,BufRead * if getline(1) =~# '^#!.*\<vorn\>' | setfiletype vorn | endif
