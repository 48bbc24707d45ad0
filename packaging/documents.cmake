# Makes one document of the installation, each file written beside its
# place and renamed into it, so that a failed step leaves nothing
# half-written:
#   cmake -DSCDOC=scdoc -DEPOCH=SECONDS -DSOURCE=PAGE.scd -DOUTPUT=PAGE -P documents.cmake
#     renders the manual page to PAGE (dated EPOCH, else today) and
#     compresses it to PAGE.gz;
#   cmake -DSOURCE=FILE -DOUTPUT=NAME -P documents.cmake
#     compresses FILE to NAME.gz.
# Compressed as Debian keeps documents: gzip -9, no name and no time stamp.
if(SCDOC)
  if(EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
  endif()
  execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${OUTPUT}.part RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE ${OUTPUT}.part)
    message(FATAL_ERROR "scdoc could not render ${SOURCE}")
  endif()
  file(RENAME ${OUTPUT}.part ${OUTPUT})
  set(SOURCE ${OUTPUT})
endif()
execute_process(COMMAND gzip -9n -c ${SOURCE} OUTPUT_FILE ${OUTPUT}.gz.part RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUTPUT}.gz.part)
  message(FATAL_ERROR "gzip could not compress ${SOURCE}")
endif()
file(RENAME ${OUTPUT}.gz.part ${OUTPUT}.gz)
