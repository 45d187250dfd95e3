#!/usr/bin/env bash
# Installs the build under a fresh prefix and runs what it installed the way a player and a studio
# would, from a folder of their own and without naming any content: the game must reach its main menu
# with the pictures of the installed package, the server must serve the installed content tree.
# Usage: install-check.sh BUILD_DIR WORK_DIR MENU_SCRIPT
set -uo pipefail
build="$(realpath "$1")"
work="$(realpath -m "$2")"
script="$(realpath "$3")"
prefix="$work/prefix"

fail() {
  echo "install-check: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/cwd"
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
for f in bin/kelvane bin/kelvane-server share/kelvane/package/data/game.plist share/kelvane/server/kelvane/file.txt \
         share/doc/kelvane/README.md lib/systemd/system/kelvane-server.service; do
  [ -e "$prefix/$f" ] || fail "the install has no $f"
done
grep -q "^ExecStart=$prefix/bin/kelvane-server " "$prefix/lib/systemd/system/kelvane-server.service" ||
  fail "the service does not start $prefix/bin/kelvane-server"

# The game, from a folder that holds no package.
cd "$work/cwd" || fail "no $work/cwd"
game_out="$("$prefix/bin/kelvane" --headless --data-dir "$work/game-data" --script "$script" 2> "$work/game.log")"
game_status=$?
echo "$game_out"
[ "$game_status" -eq 0 ] || { cat "$work/game.log" >&2; fail "the installed game exited with $game_status"; }
grep -q "^scene StartScene$" <<< "$game_out" || fail "the installed game did not reach its main menu"
grep -q "^node btn_start_play.png " <<< "$game_out" || fail "the main menu shows no play button from the package"

# The server, with no --content, on a free port.
"$prefix/bin/kelvane-server" --port 0 --data "$work/server-data" > "$work/server.port" 2> "$work/server.log" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null' EXIT
for _ in $(seq 200); do
  [ -s "$work/server.port" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log" >&2; fail "the installed server did not start"; }
  sleep 0.05
done
port="$(head -n 1 "$work/server.port")"
[ -n "$port" ] || fail "the installed server printed no port"
grep -q "content $prefix/share/kelvane/server;" "$work/server.log" ||
  { cat "$work/server.log" >&2; fail "the installed server does not serve $prefix/share/kelvane/server"; }

# One plain HTTP/1.0 request for the version file; the answer must be 200 with the installed bytes.
exec 3<> "/dev/tcp/127.0.0.1/$port" || fail "cannot connect to the installed server on port $port"
printf 'GET /kelvane/file.txt HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
cat <&3 > "$work/answer"
exec 3<&-
head -n 1 "$work/answer" | grep -q "^HTTP/1\.[01] 200" ||
  { head -n 20 "$work/answer" >&2; fail "GET /kelvane/file.txt was not answered 200"; }
# The body follows the first empty line.
sed '1,/^\r$/d' "$work/answer" > "$work/answer.body"
cmp -s "$work/answer.body" "$prefix/share/kelvane/server/kelvane/file.txt" ||
  fail "GET /kelvane/file.txt did not answer the installed version file"
# The install is a copy of the content: kept only when something failed.
rm -rf "$prefix"
echo "install-check: the installed game reached its menu, the installed server served its content (port $port)"
