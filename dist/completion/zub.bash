# bash completion for zub: the options before the mode word, a directory after -C, and the
# mode words (in any case as typed; offered in capitals). Nothing after the mode word, which
# ends what the program reads.
_zub() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # bash splits "--match=WORDS" at its "=": the words are then "--match", "=" and WORDS.
  ((COMP_CWORD > 1)) && [[ $prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --match ]] && return 0
  case $prev in
    -C)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return 0 ;;
    --match) return 0 ;;
  esac
  local i word options=1
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      -C) ((i++)) ;;
      --match) ((i++)); [[ ${COMP_WORDS[i]} == = ]] && ((i++)) ;;
      -h | --help | --version) return 0 ;;
      --) options=0 ;;
      -?*) ((options)) || return 0 ;;
      *) return 0 ;;
    esac
  done
  if ((options)) && [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-C --desktop --match -h --help --version' -- "$cur")
  elif [[ $cur != -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W 'AUTO SILENT PRINT CHECK' -- "${cur^^}")
  fi
  return 0
}
complete -F _zub zub
