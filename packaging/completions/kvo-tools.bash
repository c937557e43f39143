# bash completion for kvo-cli, tern3-cli and probesim: the subcommands, the options each one's
# own --help lists (so that the completion never lags behind the program), serial devices after
# --serial, folders after --dest and --workdir, and files filtered by what the option takes.

_kvo_tools_words() {
    # The options of "TOOL SUBCOMMAND --help" (or of "TOOL --help" for probesim).
    "$@" --help 2>/dev/null | grep -o -- '--[a-z0-9][a-z0-9-]*' | sort -u
}

_kvo_tools() {
    local cur prev tool
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    tool=${COMP_WORDS[0]}
    COMPREPLY=()

    case $prev in
        --serial)
            COMPREPLY=($(compgen -W "$(ls /dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/pts/[0-9]* 2>/dev/null)" -- "$cur"))
            return ;;
        --dest|--workdir)
            COMPREPLY=($(compgen -d -- "$cur"))
            return ;;
        --params|--sim-params)
            COMPREPLY=($(compgen -f -X '!*.par' -- "$cur") $(compgen -d -- "$cur"))
            return ;;
        --window-config|--sim-header)
            COMPREPLY=($(compgen -f -X '!*.ini' -- "$cur") $(compgen -d -- "$cur"))
            return ;;
        --dump|--sim-dump)
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        --out)
            case ${COMP_WORDS[1]} in
                report|plot) COMPREPLY=($(compgen -f -X '!*.@(pdf|png|svg)' -- "$cur") $(compgen -d -- "$cur")) ;;
                dump2kvo) COMPREPLY=($(compgen -f -X '!*.kvo' -- "$cur") $(compgen -d -- "$cur")) ;;
                *) COMPREPLY=($(compgen -f -- "$cur")) ;;
            esac
            return ;;
        --memory) COMPREPLY=($(compgen -W "0 1" -- "$cur")); return ;;
        --clock) COMPREPLY=($(compgen -W "keep system" -- "$cur")); return ;;
        --fault)
            COMPREPLY=($(compgen -W "$("$tool" --help 2>/dev/null | sed -n '/--fault/,/--stop-at/p' | grep -o '[a-z][a-z-]*[a-z]' | grep -- '-' | sort -u)" -- "$cur"))
            return ;;
    esac

    if [[ $tool == probesim ]]; then
        if [[ $COMP_CWORD -eq 1 ]]; then
            COMPREPLY=($(compgen -W "serial --help" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$(_kvo_tools_words "$tool")" -- "$cur"))
        fi
        return
    fi

    local commands
    commands=$("$tool" --help 2>/dev/null | grep -E '^  [a-z]' | awk '{print $1}' | sort -u)
    if [[ $COMP_CWORD -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help" -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]}
    if [[ $command == probe && $COMP_CWORD -eq 2 ]]; then
        COMPREPLY=($(compgen -W "info stop params init" -- "$cur"))
        return
    fi
    if [[ $command == probe && ${COMP_WORDS[2]} == params && $COMP_CWORD -eq 3 ]]; then
        COMPREPLY=($(compgen -W "read write" -- "$cur"))
        return
    fi
    if [[ $command == admin && $COMP_CWORD -eq 2 ]]; then
        COMPREPLY=($(compgen -W "encode decode set-password access" -- "$cur"))
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_kvo_tools_words "$tool" "$command")" -- "$cur"))
        return
    fi
    # File arguments, by what the command takes.
    case $tool:$command in
        kvo-cli:probe) COMPREPLY=($(compgen -f -X '!*.par' -- "$cur") $(compgen -d -- "$cur")) ;;
        tern3-cli:probe) COMPREPLY=($(compgen -f -X '!*.@(ini|par)' -- "$cur") $(compgen -d -- "$cur")) ;;
        kvo-cli:*) COMPREPLY=($(compgen -f -X '!*.kvo' -- "$cur") $(compgen -d -- "$cur")) ;;
        *) COMPREPLY=($(compgen -f -- "$cur")) ;;
    esac
}

complete -F _kvo_tools kvo-cli tern3-cli probesim
