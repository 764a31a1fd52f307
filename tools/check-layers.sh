#!/usr/bin/env bash
# Fails when a subsystem under src/ includes a higher one, or when code above the platform
# layer includes a system (".h") header. The layers, lowest first:
#   platform < session < ui < panels, fileops, config, editor, exec, lists, tree < core < main.cpp,
#   and the companion tools qxv and qxe beside main.cpp
# Subsystems of one layer may include each other. session/ holds the session, the main
# loop's records and the hooks; the headers in bottom_headers are the subsystems' state
# records that the session gathers, and may be included from every layer.
set -euo pipefail
cd "$(dirname "$0")/.."

bottom_headers=(
  config/settings.hpp
  editor/editor_state.hpp
  editor/help_state.hpp
  exec/exec_state.hpp
  fileops/fileops_state.hpp
  lists/lists_state.hpp
  panels/panel_state.hpp
  ui/box_handle.hpp
  ui/input_state.hpp
  ui/screen_state.hpp
)

layer_of() {
  case "$1" in
    platform) echo 0 ;;
    session) echo 1 ;;
    ui) echo 2 ;;
    panels | fileops | config | editor | exec | lists | tree) echo 3 ;;
    core) echo 4 ;;
    qxv | qxe) echo 5 ;;  # the companion tools, beside main.cpp
    *) echo "" ;;
  esac
}

is_bottom() {
  local h
  for h in "${bottom_headers[@]}"; do [ "$1" = "$h" ] && return 0; done
  return 1
}

violations=0
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  lineno=${rest%%:*}
  text=${rest#*:}
  rel=${file#src/}
  if [ "$rel" = main.cpp ]; then
    from=main
    from_layer=5
  else
    from=${rel%%/*}
    from_layer=$(layer_of "$from")
  fi
  [ -n "$from_layer" ] || continue
  if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+\.h)\> ]]; then
    if [ "$from" != platform ]; then
      echo "$file:$lineno: $from includes the system header <${BASH_REMATCH[1]}> (only platform may)"
      violations=$((violations + 1))
    fi
    continue
  fi
  [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
  target=${BASH_REMATCH[1]}
  is_bottom "$target" && continue
  to=${target%%/*}
  [ "$to" != "$target" ] || continue
  to_layer=$(layer_of "$to")
  [ -n "$to_layer" ] || continue
  if [ "$to_layer" -gt "$from_layer" ]; then
    echo "$file:$lineno: $from includes $target, a higher layer ($to)"
    violations=$((violations + 1))
  fi
done < <(grep -rn --include='*.cpp' --include='*.hpp' -E '^[[:space:]]*#[[:space:]]*include' src | sort -t: -k1,1 -k2,2n)

if [ "$violations" -gt 0 ]; then
  echo "check-layers: $violations include(s) against the layer order"
  exit 1
fi
echo "check-layers: the include graph follows the layer order"
