# Writes the page's service worker from src/web/sw.js: the list of the files
# it keeps, and the page's version, the first 16 hex digits of a SHA-256 over
# those files' names and digests, which names its cache.
#
#   cmake -DPAGE=DIR -DFILES=a|b|c -DSOURCE=sw.js -DOUTPUT=DIR/sw.js -P web-worker.cmake
string(REPLACE "|" ";" files "${FILES}")
set(digests "")
set(quoted "")
foreach(file ${files})
  file(SHA256 "${PAGE}/${file}" digest)
  string(APPEND digests "${file} ${digest}\n")
  list(APPEND quoted "'${file}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 VORNE_PAGE_VERSION)
list(JOIN quoted ", " VORNE_PAGE_FILES)
configure_file("${SOURCE}" "${OUTPUT}" @ONLY)
