#!/bin/sh
# A private print system for the printing tests: a cupsd with its own configuration, spool and
# socket under DIR, and queues whose jobs land as files in DIR/out (one file per job, named
# QUEUE-JOBID, its copies and options in QUEUE-JOBID.args). cupsd never starts by itself here,
# and this one listens only on DIR/cups.sock.
#   spl_cupsd.sh start DIR   exits 77 when cupsd or lpadmin is missing
#   spl_cupsd.sh stop DIR
set -eu
cmd=$1
dir=$2
case "$cmd" in
stop)
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    # cupsd writes its configuration as it ends: wait, so the folder can be removed after.
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do
      sleep 0.1
      i=$((i + 1))
    done
    rm -f "$dir/cupsd.pid"
  fi
  exit 0 ;;
start) ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac

cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
lpadmin=$(command -v lpadmin || echo /usr/sbin/lpadmin)
[ -x "$cupsd" ] && [ -x "$lpadmin" ] || exit 77
serverbin=/usr/lib/cups
[ -d "$serverbin" ] || exit 77

mkdir -p "$dir/spool" "$dir/cache" "$dir/state" "$dir/log" "$dir/out" "$dir/ppd" "$dir/bin/backend"
# As root, cupsd runs backends as the user lp: the job files must be writable for it.
chmod 0755 "$dir"
chmod 0777 "$dir/out"
chmod 0710 "$dir/spool"
for d in filter daemon notifier cgi-bin monitor driver; do
  [ -e "$serverbin/$d" ] && ln -sfn "$serverbin/$d" "$dir/bin/$d"
done
cat > "$dir/bin/backend/orvfile" <<'EOB'
#!/bin/sh
# Device URI orvfile:/folder: each job becomes the file /folder/PRINTER-JOBID.
if [ $# -eq 0 ]; then echo 'file orvfile "Unknown" "Job file"'; exit 0; fi
out="${DEVICE_URI#orvfile:}/${PRINTER}-$1"
if [ $# -ge 6 ]; then cat "$6" > "$out.part"; else cat > "$out.part"; fi
# The copies and options the job came with, beside it (written before the job file appears).
printf '%s\n%s\n' "$4" "$5" > "$out.args"
chmod 0644 "$out.part" "$out.args"
mv "$out.part" "$out"
EOB
chmod 0755 "$dir/bin/backend/orvfile"

cat > "$dir/cupsd.conf" <<EOC
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
MaxJobs 0
PreserveJobHistory No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOC
user=
[ "$(id -u)" -eq 0 ] || user="User $(id -un)
Group $(id -gn)"
cat > "$dir/cups-files.conf" <<EOC
ServerRoot $dir
ServerBin $dir/bin
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/spool
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
Sandboxing Relaxed
$user
EOC

"$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" > "$dir/log/cupsd.out" 2>&1 &
echo $! > "$dir/cupsd.pid"
i=0
while [ ! -S "$dir/cups.sock" ]; do
  i=$((i + 1))
  if [ $i -gt 100 ] || ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
    cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    exit 1
  fi
  sleep 0.1
done
export CUPS_SERVER="$dir/cups.sock"
"$lpadmin" -p orvraw -E -v "orvfile:$dir/out" -m raw -D "Raw test queue" 2>/dev/null
"$lpadmin" -p orvsmall -E -v "orvfile:$dir/out" -m raw -D "Small page queue" \
  -o media-default=iso_a7_74x105mm -o printer-resolution-default=72dpi 2>/dev/null
"$lpadmin" -d orvraw
