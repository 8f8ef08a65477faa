# bash completion for telvix-cli                                      -*- shell-script -*-
# Completes the commands, the options of the command typed so far, the output formats, device
# paths for --port and file names for captures, recordings and sessions.

_telvix_cli() {
    local cur prev words cword
    _init_completion || return

    case $prev in
        --port)
            local -a ports
            mapfile -t ports < <(telvix-cli ports 2>/dev/null)
            mapfile -t COMPREPLY < <(compgen -W "${ports[*]}" -- "$cur")
            _filedir
            return
            ;;
        --format)
            mapfile -t COMPREPLY < <(compgen -W 'jsonl csv' -- "$cur")
            return
            ;;
        --record | --session | --mqtt-password-file | --mqtt-ca | --mqtt-cert | --mqtt-key)
            _filedir
            return
            ;;
        --mqtt-queue-dir)
            _filedir -d
            return
            ;;
        --out)
            _filedir '@(png|svg)'
            return
            ;;
        --field)
            mapfile -t COMPREPLY < <(compgen -W 'tacho speed fuel_consumption fuel_level_percent
                fuel_level_litres life_time mileage temperature axle1_weight axle2_weight
                axle3_weight axle4_weight axle5_weight adblue_level_percent adblue_level_litres
                harvest_time harvested_area efficiency grain_amount grain_moisture
                crc_errors_per_minute' -- "$cur")
            return
            ;;
        --max-size | --from | --to | --mqtt | --mqtt-queue-size | --mqtt-client-id)
            return
            ;;
    esac

    # The command path typed so far:
    # telvix-cli [decode|monitor|plot|ports|export|info|send [MODULE_COMMAND]].
    local command='' module_command='' i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --port | --format | --record | --session | --max-size | --out | --field | --from | --to | \
                --mqtt | --mqtt-password-file | --mqtt-ca | --mqtt-cert | --mqtt-key | \
                --mqtt-queue-dir | --mqtt-queue-size | --mqtt-client-id) ((i++)) ;;
            -*) ;;
            *)
                if [[ -z $command ]]; then
                    command=${words[i]}
                elif [[ $command == send && -z $module_command ]]; then
                    module_command=${words[i]}
                fi
                ;;
        esac
    done

    local options='-h --help' words_here=''
    case $command in
        '')
            options+=' --version'
            words_here='decode monitor plot send ports export info'
            ;;
        decode | info)
            [[ $cur != -* ]] && _filedir
            ;;
        export)
            options+=' --format --from --to'
            [[ $cur != -* ]] && _filedir
            ;;
        monitor)
            options+=' --port --format --record --reconnect --session --max-size --overwrite --mqtt
                --mqtt-password-file --mqtt-ca --mqtt-cert --mqtt-key --mqtt-client-id
                --mqtt-queue-dir --mqtt-queue-size --allow-commands --mqtt-insecure'
            ;;
        plot)
            options+=' --field --out --from --to'
            [[ $cur != -* ]] && _filedir
            ;;
        ports)
            options+=' -l --long'
            ;;
        send)
            options+=' --port -v --verbose'
            [[ -z $module_command ]] &&
                words_here='read-program write-program reset clear-b clear-f clear-d'
            ;;
    esac

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    else
        mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -W "$words_here" -- "$cur")
    fi
} &&
    complete -F _telvix_cli telvix-cli

# ex: filetype=sh
