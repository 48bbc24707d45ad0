# bash completion for projections(1): its options, and the values that they
# take. Keep in step with --help: the test install_completions holds every
# long option and every view of --help against this file.

_projections() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  # --view=iso: bash splits the word at "=", which is then a word of its own.
  if [[ $cur == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    cur=
  elif [[ $prev == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  case $prev in
    --view)
      mapfile -t COMPREPLY < <(compgen -W 'isometric cavalier cabinet central dimetric 1 2 3 4 5' -- "$cur")
      return ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -W 'png svg pdf' -- "$cur")
      return ;;
    --display)
      mapfile -t COMPREPLY < <(compgen -W 'window x11 sdl terminal' -- "$cur")
      return ;;
    --hidden)
      mapfile -t COMPREPLY < <(compgen -W 'show dashed hide' -- "$cur")
      return ;;
    --up)
      mapfile -t COMPREPLY < <(compgen -W 'y z' -- "$cur")
      return ;;
    --solid)
      # A bundled solid by its name, or a file of a format that it reads.
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -W 'block cube pyramid truncated-pyramid tetrahedron triangular-prism house hexagonal-prism steps' -- "$cur"
        compgen -f -- "$cur" | grep -iE '\.(off|obj|stl)$'; compgen -d -- "$cur")
      return ;;
    -o | --output)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return ;;
    --zoom)
      mapfile -t COMPREPLY < <(compgen -W '1 2 3 4 5 6 7 8' -- "$cur")
      return ;;
    --oblique | --centre | --center | --size | --scale)
      # Numbers: nothing to offer.
      COMPREPLY=()
      return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--view --oblique --centre --center --construction --output --format --size
      --invert --zoom --scale --transparent --display --explore --hidden --solid --list-solids --up --help --version
      -o -h -V' -- "$cur")
  fi
}
complete -F _projections projections
