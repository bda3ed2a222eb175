#!/bin/bash
# A Slurm of one node, this machine, for trying the cluster commands (as root):
#
#   examples/batch/slurm-one-node.sh start DIR   # prints: export SLURM_CONF=DIR/slurm.conf
#   eval "$(examples/batch/slurm-one-node.sh start /tmp/slurm)"
#   ... sbatch, squeue, sinfo as on a cluster ...
#   examples/batch/slurm-one-node.sh stop DIR
#
# start makes DIR (it must not exist, or be empty) and starts munged, slurmctld and slurmd
# there with a configuration, a munge key, state, spool and logs of their own (DIR/log), on
# ports that are free here, so that a Slurm or munge already running is not disturbed; it
# waits until the node is idle (at most START_TIMEOUT seconds, default 60) and prints the
# export of SLURM_CONF. stop cancels the jobs still queued and ends exactly the daemons that
# start started, by the process ids it kept in DIR/pids, then removes nothing: DIR keeps the
# logs (remove it yourself). Debian packages: slurm-wlm, munge (scripts/install-deps).
# DIR's path must be short (munged's socket lives in it: at most about 100 characters).
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
(($# == 2)) || usage
action=$1
dir=$2
timeout=${START_TIMEOUT:-60}

say() { echo "slurm-one-node: $*" >&2; }
die() { say "$*"; exit 1; }

# The daemons' logs, for a start that failed.
logs() {
  local f
  for f in "$dir"/log/*.out "$dir"/log/*.log; do
    [[ -f $f ]] && { echo "--- $f" >&2; tail -n 15 "$f" >&2; }
  done
  return 0
}

stop() {
  [[ -f $dir/pids ]] || { say "$dir/pids: nothing was started there"; return 0; }
  export SLURM_CONF=$dir/slurm.conf
  local jobs pid name deadline
  jobs=$(squeue -h -o %A 2>/dev/null | sort -u || true)
  if [[ -n $jobs ]]; then
    # shellcheck disable=SC2086
    scancel $jobs 2>/dev/null || true
    deadline=$((SECONDS + 20))
    while [[ -n $(squeue -h -o %A 2>/dev/null || true) ]] && ((SECONDS < deadline)); do sleep 0.5; done
  fi
  # The last started first: slurmd, slurmctld, munged.
  tac "$dir/pids" | while read -r name pid; do
    kill -0 "$pid" 2>/dev/null || continue
    kill -TERM "$pid" 2>/dev/null || continue
    deadline=$((SECONDS + 20))
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.2; done
    if kill -0 "$pid" 2>/dev/null; then
      say "$name (pid $pid) did not end on SIGTERM; killed"
      kill -KILL "$pid" 2>/dev/null || true
    fi
  done
  rm -f "$dir/pids"
}

free_ports() {  # COUNT: ports on 127.0.0.1 that nothing listens on now
  python3 -c 'import socket, sys
held = [socket.socket() for _ in range(int(sys.argv[1]))]
for s in held: s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in held))' "$1"
}

launch() {  # NAME COMMAND...: in the background, its output in DIR/log/NAME.out
  local name=$1
  shift
  (cd "$dir" && exec "$@" </dev/null >"$dir/log/$name.out" 2>&1) &
  echo "$name $!" >>"$dir/pids"
}

wait_for() {  # WHAT COMMAND...: until the command succeeds, a daemon ends or time is up
  local what=$1 deadline=$((SECONDS + timeout)) name pid
  shift
  until "$@" >/dev/null 2>&1; do
    while read -r name pid; do
      kill -0 "$pid" 2>/dev/null || { logs; die "waiting for $what: $name (pid $pid) ended"; }
    done <"$dir/pids"
    ((SECONDS < deadline)) || { logs; die "waiting for $what: not within $timeout s"; }
    sleep 0.5
  done
}

node_idle() { [[ $(sinfo -h -n "$node" -o %T 2>/dev/null) == idle ]]; }

start() {
  (($(id -u) == 0)) || die "the daemons need root here (slurmd starts the tasks as the user who submits them)"
  local p
  for p in munged mungekey munge slurmctld slurmd sbatch sinfo squeue scancel; do
    command -v "$p" >/dev/null || die "$p is not installed (scripts/install-deps installs slurm-wlm and munge)"
  done
  if [[ -e $dir ]] && [[ -n $(ls -A "$dir") ]]; then die "$dir exists and is not empty"; fi
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  chmod 0755 "$dir"  # munged's socket must be reachable through every folder above it
  mkdir -m 0755 "$dir"/{munge,state,spool,log}
  : >"$dir/pids"
  # From here on a failure stops what was started.
  trap 'stop' ERR
  trap 'stop; exit 1' INT TERM

  mungekey --create --keyfile="$dir/munge/munge.key" >/dev/null
  launch munged munged --foreground --socket="$dir/munge/munge.socket" \
    --key-file="$dir/munge/munge.key" --pid-file="$dir/munge/munged.pid" \
    --seed-file="$dir/munge/munged.seed"
  wait_for "munged to answer on its socket" munge -n -S "$dir/munge/munge.socket"

  export SLURM_CONF=$dir/slurm.conf
  local hardware node_line ports
  hardware=$(slurmd -C | head -n 1)
  node=$(sed -n 's/.*NodeName=\([^ ]*\).*/\1/p' <<<"$hardware")
  [[ -n $node ]] || die "slurmd -C did not describe this machine: $hardware"
  node_line=$(tr ' ' '\n' <<<"$hardware" |
    grep -E '^(CPUs|Boards|SocketsPerBoard|CoresPerSocket|ThreadsPerCore|RealMemory)=' | tr '\n' ' ')
  read -r ctld_port slurmd_port <<<"$(free_ports 2)"
  cat >"$dir/slurm.conf" <<EOF
# A Slurm of one node, this machine: everything below $dir.
ClusterName=onenode
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
# No cgroups in a container: processes are followed through /proc.
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
MailProg=/bin/true
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
ReturnToService=2
NodeName=$node NodeAddr=127.0.0.1 $node_line State=UNKNOWN
PartitionName=onenode Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
  launch slurmctld slurmctld -D
  launch slurmd slurmd -D -N "$node"
  wait_for "node $node to be idle" node_idle
  trap - ERR INT TERM
  say "node $node is idle; stop it with: $0 stop $dir"
  echo "export SLURM_CONF=$dir/slurm.conf"
}

case $action in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
