# A comparable report in awk: name, points and title from the points by
# floor division, one row per record of "points,name" lines.
BEGIN {
  FS = ","
  split("Private,Private First Class,Lance Corporal,Corporal,Sergeant,Staff Sergeant," \
        "Sergeant First Class,Master Sergeant,Sergeant Major,Second Lieutenant,First Lieutenant," \
        "Captain,Major,Lieutenant Colonel,Colonel,Brigadier General *,Major General **," \
        "Lieutenant General ***,General ****", titles, ",")
  printf "Vexmoor v1.6a Ranking Program\r\nBy Maelgrin\r\n\r\nPlayer name       Points Rank\r\n"
  printf "~~~~~~~~~~~~~~~~~ ~~~~~~ ~~~~~~~~~~~~~~~~~~~~~~~\r\n"
}
{
  sub(/\r$/, "", $2)
  q = $1 / ppr
  rank = int(q)
  if (rank > q) rank--
  if (rank >= 20) {
    stars = ""
    for (i = 16; i <= rank; i++) stars = stars "*"
    printf "%-17s %-6d %d Star General %s\r\n", $2, $1, rank - 15, stars
  } else {
    printf "%-17s %-6d %s\r\n", $2, $1, (rank >= 1 ? titles[rank] : "Civilian")
  }
}
