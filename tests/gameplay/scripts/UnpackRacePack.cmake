# Lays a race pack into a fresh data folder's tmpDir/ as the game's downloader would: the archive
# unpacked and the mode's difference list beside it. -DDATA=folder -DZIP=archive -DLIST=plist
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA}/tmpDir)
file(ARCHIVE_EXTRACT INPUT ${ZIP} DESTINATION ${DATA}/tmpDir)
file(COPY ${LIST} DESTINATION ${DATA}/tmpDir)
