#!/bin/sh
# Stands in for PROGRAM when help2man writes its manual page: "--help" prints the program's
# help followed by the help of every command under it (the commands' own options, arguments
# and notes), each under a heading; anything else goes to the program as it is.
# Usage: help-with-commands.sh PROGRAM ARGUMENT...
set -eu
program=$1
shift
if [ "$*" != "--help" ]; then
    exec "$program" "$@"
fi

# The names listed under "Commands:" in a help text, one a line.
command_names() {
    sed -n '/^Commands:$/,/^$/{s/^  \([^ ][^ ]*\) .*/\1/p}'
}

# The help of the command path "$@" (empty for the program), then that of each command under it.
print_help() {
    help=$("$program" "$@" --help)
    if [ $# -gt 0 ]; then
        printf '\n%s %s:\n' "$(basename "$program")" "$*"
        printf '%s\n' "$help" | sed '/^Options of /,/^$/d'
    else
        printf '%s\n' "$help"
    fi
    for name in $(printf '%s\n' "$help" | command_names); do
        print_help "$@" "$name"
    done
}

print_help
