# SPDX-License-Identifier: MIT
# bash completion for brismont-cli: its commands, each command's options, and files, folders or
# nothing where an option or operand takes them. Loaded by bash-completion on first use.

_brismont_cli() {
  local cur prev words cword
  _init_completion || return

  # The command is always the first word; an option's value is never an operand.
  local command=${words[1]-}
  if ((cword == 1)); then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W '--help' -- "$cur"))
    else
      COMPREPLY=($(compgen -W 'show run mask ls help' -- "$cur"))
    fi
    return
  fi

  case $prev in
    --folder)
      _filedir -d
      return
      ;;
    --undo)
      _filedir
      return
      ;;
    --mask)
      return
      ;;
  esac

  local options
  case $command in
    show) options='--json --help' ;;
    run) options='--folder --undo --yes --dry-run --json --help' ;;
    mask) options='--help' ;;
    ls) options='--mask --help' ;;
    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  case $command in
    show | run) _filedir ;;
    ls) _filedir -d ;;
  esac
}
complete -F _brismont_cli brismont-cli
