# zsh_complete.zsh FPATH_DIR LINE: types LINE and a Tab into an interactive zsh that
# zpty runs, with compinit and FPATH_DIR first in fpath, and prints what the terminal
# shows after it (the listing, or the line completed).
zmodload zsh/zpty || exit 1
zpty -b z zsh -f -i
zpty -w z "PS1='%% '; fpath=(${(q)1} \$fpath); autoload -U compinit; compinit -u -D"
zpty -w z "zstyle ':completion:*' list-prompt ''; setopt nobeep; LISTMAX=1000; print RE''ADY"
out=
for i in {1..100}; do
  zpty -r -t z line && out+=$line || sleep 0.1
  [[ $out == *READY* ]] && break
done
sleep 0.3
while zpty -r -t z line; do :; done
zpty -w -n z "$2"$'\t'
sleep 1.5
out=
while zpty -r -t z line; do out+=$line; done
print -r -- "$out"
zpty -d z
