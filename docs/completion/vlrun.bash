# Bash completion for vlrun and vlpack.
_vlrun() {
  local cur prev
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev="${COMP_WORDS[COMP_CWORD-1]}"
  case "$prev" in
    --log-level) COMPREPLY=($(compgen -W "off trace verbose" -- "$cur")); return ;;
    --backend) COMPREPLY=($(compgen -W "sdl headless" -- "$cur")); return ;;
    --dialogs) COMPREPLY=($(compgen -W "print draw" -- "$cur")); return ;;
    --stretch) COMPREPLY=($(compgen -W "fit integer stretch center" -- "$cur")); return ;;
    --filter) COMPREPLY=($(compgen -W "nearest linear" -- "$cur")); return ;;
    --workdir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --audio-capture|--screenshot|--record|--replay|--config|--soundfont|--controller-db) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --steps|--seed|--scale|--memory-limit|--screen-size|--volume|--dead-zone) return ;;
  esac
  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "--headless --backend --steps --seed --screenshot --dialogs --audio-capture --record --replay --scale --screen-size --memory-limit --fullscreen
      --windowed --stretch --filter --resizable --volume --dead-zone --controller-db --soundfont --config --print-config --workdir --verbose --log-level --QXTrace
      --list-functions --list-functions=long --help --version" -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
_vlpack() {
  local cur prev
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev="${COMP_WORDS[COMP_CWORD-1]}"
  case "$prev" in
    -o|--output|--runner) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --new) COMPREPLY=($(compgen -d -- "$cur")); return ;;
  esac
  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "-o --output --runner --no-check --warnings-as-errors --run --new --help --version" -- "$cur"))
  else
    COMPREPLY=($(compgen -d -- "$cur"))
  fi
}
complete -F _vlrun vlrun
complete -F _vlpack vlpack
