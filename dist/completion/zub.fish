# fish completion for zub: the options before the mode word, a directory after -C, and the
# mode words.
complete -c zub -f
complete -c zub -n 'not __fish_seen_subcommand_from AUTO SILENT PRINT CHECK' -s C -x -a '(__fish_complete_directories (commandline -ct))' -d 'Work in DIR'
complete -c zub -n 'not __fish_seen_subcommand_from AUTO SILENT PRINT CHECK' -l desktop -d 'Work in $XDG_CONFIG_HOME/zub'
complete -c zub -n 'not __fish_seen_subcommand_from AUTO SILENT PRINT CHECK' -l match -x -d 'Draw only quotes that match'
complete -c zub -n 'not __fish_seen_subcommand_from AUTO SILENT PRINT CHECK' -s h -l help -d 'Show the usage'
complete -c zub -n 'not __fish_seen_subcommand_from AUTO SILENT PRINT CHECK' -l version -d 'Show the version'
complete -c zub -n 'not __fish_seen_subcommand_from AUTO SILENT PRINT CHECK' -a AUTO -d 'Write the signature file, show the quote, exit'
complete -c zub -n 'not __fish_seen_subcommand_from AUTO SILENT PRINT CHECK' -a SILENT -d 'Write the signature file and exit'
complete -c zub -n 'not __fish_seen_subcommand_from AUTO SILENT PRINT CHECK' -a PRINT -d 'Write the signature to standard output'
complete -c zub -n 'not __fish_seen_subcommand_from AUTO SILENT PRINT CHECK' -a CHECK -d 'Say what the settings and files hold, writing nothing'
