# SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the help's area weather summaries: the pilot chart cell of well-known points of
# the sailing routes, month by month, read with `tsr2 cell --json` from the data the
# simulation uses.
#   cmake -DTSR2=path/to/tsr2 -DOUT=areas.html -P AreaSummaries.cmake

# name|latitude|longitude (cell centres at sea)
set(areas
  "North Atlantic trade winds (Canaries to the Caribbean)|18.5|-40.5"
  "Azores|38.5|-28.5"
  "Bermuda|32.5|-64.5"
  "Bay of Biscay|46.5|-6.5"
  "Caribbean Sea|15.5|-75.5"
  "Atlantic doldrums|4.5|-25.5"
  "South Atlantic trade winds (St Helena)|-15.5|-5.5"
  "Off the Cape of Good Hope|-35.5|17.5"
  "Arabian Sea|15.5|62.5"
  "South Indian Ocean trade winds|-15.5|75.5"
  "Tasman Sea|-35.5|160.5"
  "South Pacific trade winds (Tahiti to Tonga)|-17.5|-160.5"
  "Panama to the Marquesas|-5.5|-110.5"
  "California to Hawaii|25.5|-140.5"
  "Southern Ocean (the Roaring Forties)|-42.5|60.5"
  "Drake Passage|-57.5|-66.5")
set(months January February March April May June July August September October November December)

set(body "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Area weather summaries</title><link rel=\"stylesheet\" href=\"style.css\"></head>\n<body>\n<h1>Area weather summaries</h1>\n")
string(APPEND body "<p>The pilot chart data of one 1-degree cell at well-known points of the sailing routes, month by month: the
representative wind (weighted average of the wind rose: where it blows from, and its mean speed), the chances of calms and
gales, the wave height and the sea temperature. They are read from the same data the simulation uses (see
<a href=\"pilotcharts.html\">the pilot chart data</a> for where they come from and their limits); <code>tsr2 cell LAT LON --month M</code>
shows any other cell, and the weather panel shows the cell under the mouse.</p>\n<ul>\n")
set(tables "")
set(n 0)
foreach(area IN LISTS areas)
  string(REPLACE "|" ";" parts "${area}")
  list(GET parts 0 name)
  list(GET parts 1 lat)
  list(GET parts 2 lon)
  math(EXPR n "${n} + 1")
  string(APPEND body "<li><a href=\"#area${n}\">${name}</a></li>\n")
  string(APPEND tables "<h2 id=\"area${n}\">${name}</h2>\n<p>Cell at ${lat}, ${lon} (decimal degrees, north and east positive).</p>\n")
  string(APPEND tables "<table>\n<tr><th>Month</th><th>Wind</th><th>Calms</th><th>Gales</th><th>Wave height</th><th>Sea temperature</th></tr>\n")
  set(m 0)
  foreach(month IN LISTS months)
    math(EXPR m "${m} + 1")
    execute_process(COMMAND ${TSR2} cell ${lat} ${lon} --month ${m} --json
                    RESULT_VARIABLE rc OUTPUT_VARIABLE json ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "tsr2 cell ${lat} ${lon} --month ${m} failed: ${err}")
    endif()
    string(JSON nodata GET "${json}" noData)
    if(nodata)
      string(APPEND tables "<tr><td>${month}</td><td colspan=\"5\">No Data</td></tr>\n")
      continue()
    endif()
    string(JSON wind GET "${json}" wind averageAll text)
    string(JSON calms GET "${json}" wind calmsPercent)
    string(JSON gales GET "${json}" texts gales)
    string(JSON waves GET "${json}" texts waveHeight)
    string(JSON sea GET "${json}" texts seaTemperature)
    string(APPEND tables "<tr><td>${month}</td><td>${wind}</td><td>${calms} %</td><td>${gales}</td><td>${waves}</td><td>${sea}</td></tr>\n")
  endforeach()
  string(APPEND tables "</table>\n")
endforeach()
string(APPEND body "</ul>\n${tables}<p class=\"note\">Averages of many years: a month can be much better or much worse than its mean.</p>\n</body></html>\n")
file(WRITE ${OUT} "${body}")
