#!/bin/sh
# Stands in for PROGRAM when help2man writes its manual page: "--help" prints the program's
# help and then, in a section of their own, the help of every command under it (each headed by
# its usage, without the options of the commands around it, which come with those); anything
# else goes to the program as it is.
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

# A command's help as a part of the commands section: its usage as the heading, its
# description, its entries without their section titles, its notes.
as_command_part() {
    awk 'NR == 1 { description = $0; next }
         sub(/^Usage: /, "") { printf "\n%s:\n %s\n\n", $0, description; next }
         /^Options of / { outer = 1; next }
         /^$/ { outer = 0 }
         outer || /^(Options|Arguments|Commands):$/ { next }
         { print }'
}

# The help of the command path "$@" (empty for the program), then that of each command under it.
print_help() {
    help=$("$program" "$@" --help)
    if [ $# -eq 0 ]; then
        printf '%s\n' "$help"
    else
        printf '%s\n' "$help" | as_command_part
    fi
    names=$(printf '%s\n' "$help" | command_names)
    if [ $# -eq 0 ] && [ -n "$names" ]; then
        printf '\n*Commands*\n'
    fi
    for name in $names; do
        print_help "$@" "$name"
    done
}

print_help
