# Loopback FTP servers for the benchmark and the compatibility check.
# Sourced by run.sh and compat.sh; every function works inside $WORK, a
# temporary folder the caller creates and removes.
#
#   start_vsftpd ROOT       anonymous login with write access; files under ROOT/pub
#   start_vsftpd_tls ROOT   the same with TLS required on both channels and session
#                           reuse required on data connections; its self-signed
#                           certificate for 127.0.0.1 is $WORK/vsftpd-cert.pem
#   start_pureftpd ROOT     user "bench" / "bench", home ROOT (pure-ftpd unpacked
#                           from its .deb: it conflicts with vsftpd as a package)
#   start_listing_server N  bench/serveur_liste.py: every folder lists the same N
#                           files, built once in memory and sent in one sendall
#   stop_servers
# Each start_* sets SERVER_PORT and SERVER_URL (ftp://[user:pass@]127.0.0.1:PORT).

SERVER_PIDS=()

log() { printf '%s\n' "$*" >&2; }

# Seconds taken by a command, its output discarded; fails the run if it fails.
seconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null || die "failed: $*"
    end=$(date +%s%N)
    echo "$(((end - start) / 1000))e-6"
}

median() {
    python3 -c 'import statistics, sys; print("%.3f" % statistics.median(float(x) for x in sys.argv[1:]))' "$@"
}
die() {
    log "error: $*"
    exit 1
}

# Installs Debian packages that are missing, without starting their services:
# a benchmark must not leave an FTP server listening on port 21.
install_packages() {
    local missing=()
    for p in "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    log "installing ${missing[*]}"
    local policy=/usr/sbin/policy-rc.d own_policy=0
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\nexit 101\n' >"$policy" && chmod +x "$policy" && own_policy=1
    fi
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
    local status=$?
    [ $own_policy -eq 1 ] && rm -f "$policy"
    [ $status -eq 0 ] || die "apt-get install ${missing[*]} failed"
}

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

wait_for_greeting() {
    python3 - "$1" <<'PY'
import socket, sys, time
deadline = time.monotonic() + 10
while time.monotonic() < deadline:
    try:
        with socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=2) as s:
            if s.makefile("rb").readline().startswith(b"220"):
                sys.exit(0)
    except OSError:
        pass
    time.sleep(0.1)
sys.exit(1)
PY
}

start_vsftpd() {
    local root=$1 extra=${2:-}
    install_packages vsftpd
    local user=ftp
    getent passwd ftp >/dev/null || user=nobody
    # vsftpd refuses a chroot that the anonymous user can write to: the root
    # belongs to root, the writable folder is pub/.
    mkdir -p "$root/pub" "$WORK/vsftpd-empty"
    chmod 755 "$root" "$WORK/vsftpd-empty"
    chown "$user" "$root/pub"
    SERVER_PORT=$(free_port)
    cat >"$WORK/vsftpd.conf" <<EOF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$SERVER_PORT
background=NO
anonymous_enable=YES
local_enable=NO
no_anon_password=YES
anon_root=$root
ftp_username=$user
write_enable=YES
anon_upload_enable=YES
anon_mkdir_write_enable=YES
anon_other_write_enable=YES
anon_world_readable_only=NO
anon_umask=022
dirlist_enable=YES
download_enable=YES
pasv_enable=YES
connect_from_port_20=NO
max_clients=0
max_per_ip=0
use_sendfile=YES
utf8_filesystem=YES
xferlog_enable=NO
vsftpd_log_file=$WORK/vsftpd.log
secure_chroot_dir=$WORK/vsftpd-empty
pam_service_name=vsftpd
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
$extra
EOF
    vsftpd "$WORK/vsftpd.conf" </dev/null >"$WORK/vsftpd.out" 2>&1 &
    SERVER_PIDS+=($!)
    wait_for_greeting "$SERVER_PORT" || die "vsftpd did not start: $(cat "$WORK/vsftpd.out")"
    SERVER_URL="ftp://127.0.0.1:$SERVER_PORT"
}

start_vsftpd_tls() {
    local root=$1 cert=$WORK/vsftpd-cert.pem
    openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj /CN=127.0.0.1 \
        -addext subjectAltName=IP:127.0.0.1 -keyout "$cert" -out "$cert" >/dev/null 2>&1 ||
        die "openssl could not make a certificate"
    start_vsftpd "$root" "ssl_enable=YES
allow_anon_ssl=YES
force_anon_logins_ssl=YES
force_anon_data_ssl=YES
require_ssl_reuse=YES
rsa_cert_file=$cert
rsa_private_key_file=$cert"
}

start_pureftpd() {
    local root=$1
    install_packages libcap2 libsodium23 libssl3 libpam0g
    local dir=$WORK/pure-ftpd
    if [ ! -x "$dir/usr/sbin/pure-ftpd" ]; then
        mkdir -p "$dir"
        (cd "$WORK" && apt-get download pure-ftpd >/dev/null 2>&1) ||
            die "apt-get download pure-ftpd failed"
        dpkg -x "$WORK"/pure-ftpd_*.deb "$dir"
    fi
    local user=ftp
    getent passwd ftp >/dev/null || user=nobody
    mkdir -p "$root"
    chown -R "$user" "$root"
    # One virtual user in a puredb file of ours: no system account is touched.
    printf 'bench\nbench\n' | "$dir/usr/bin/pure-pw" useradd bench -u "$user" -d "$root" \
        -f "$WORK/pureftpd.passwd" >/dev/null
    "$dir/usr/bin/pure-pw" mkdb "$WORK/pureftpd.pdb" -f "$WORK/pureftpd.passwd" >/dev/null
    SERVER_PORT=$(free_port)
    # -E no anonymous, -A chroot, -H no DNS, -c/-C many clients, -L listings of up
    # to 1,000,000 entries (10,000 by default).
    "$dir/usr/sbin/pure-ftpd" -S "127.0.0.1,$SERVER_PORT" -l "puredb:$WORK/pureftpd.pdb" \
        -E -A -H -c 200 -C 200 -L 1000000:8 -g "$WORK/pure-ftpd.pid" </dev/null >"$WORK/pure-ftpd.out" 2>&1 &
    SERVER_PIDS+=($!)
    wait_for_greeting "$SERVER_PORT" || die "pure-ftpd did not start: $(cat "$WORK/pure-ftpd.out")"
    SERVER_URL="ftp://bench:bench@127.0.0.1:$SERVER_PORT"
}

start_listing_server() {
    local count=$1
    local out=$WORK/serveur_liste.$count.out
    python3 "$(dirname "${BASH_SOURCE[0]}")/serveur_liste.py" "$count" >"$out" 2>&1 </dev/null &
    SERVER_PIDS+=($!)
    local waited=0
    until grep -q '^port=' "$out" 2>/dev/null; do
        sleep 0.2
        waited=$((waited + 1))
        [ $waited -lt 300 ] || die "serveur_liste.py did not start: $(cat "$out")"
    done
    SERVER_PORT=$(sed -n 's/^port=//p' "$out")
    wait_for_greeting "$SERVER_PORT" || die "serveur_liste.py does not greet"
    SERVER_URL="ftp://127.0.0.1:$SERVER_PORT"
}

stop_servers() {
    local pid
    for pid in "${SERVER_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    SERVER_PIDS=()
}

# Builds quillon-ftp when it is missing; sets QFTP.
ensure_tool() {
    local top
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    QFTP=${QUILLON_FTP:-$top/build/quillon-ftp}
    if [ ! -x "$QFTP" ]; then
        log "building quillon-ftp"
        (cd "$top" && cmake -S . -B build >/dev/null && cmake --build build -j2 --target quillon-ftp \
            >/dev/null) || die "the build of quillon-ftp failed"
    fi
}
