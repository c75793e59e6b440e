# Sourced first by the scripts that drive the window on an X server: unless already there, runs the calling
# script again under a fresh Xvfb display (xvfb-run) with the same arguments. Needs xvfb and xdotool.
#
#   source "$(dirname "${BASH_SOURCE[0]}")/under_xvfb.sh" "$0" "$@"
if [[ -z "${K27305_UNDER_X:-}" ]]; then
  command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (apt-get install xvfb)" >&2; exit 1; }
  command -v xdotool >/dev/null || { echo "xdotool is missing (apt-get install xdotool)" >&2; exit 1; }
  K27305_UNDER_X=1 exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$@"
fi
