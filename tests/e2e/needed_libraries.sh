#!/bin/sh
# A binary needs no shared library but those given and the dynamic loader
# itself: every other one is loaded at every start.
binary=$1
shift
status=0
for library in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p'); do
  case " $* " in
    *" $library "*) ;;
    *)
      case $library in
        ld-linux*) ;;
        *) echo "$binary needs $library" >&2; status=1 ;;
      esac
      ;;
  esac
done
exit $status
