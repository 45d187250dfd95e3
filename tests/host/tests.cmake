# The kelvane executable with each --purchases setting (and --offline), headless, on a fresh data folder.
# They start in the play scene of level 1 (--level 1): the main menu would take the video answers itself.
set(_desktop_grant_options "")
set(_desktop_refuse_options --offline --purchases refuse)
set(_desktop_off_options --purchases off)
foreach(name grant refuse off)
  set(options ${_desktop_${name}_options})
  set(_data ${CMAKE_CURRENT_BINARY_DIR}/desktop-host/data-${name})
  add_test(NAME DesktopHostScript.${name}.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${_data})
  set_tests_properties(DesktopHostScript.${name}.clean PROPERTIES FIXTURES_SETUP desktop_host_${name})
  add_test(NAME DesktopHostScript.${name}
           COMMAND $<TARGET_FILE:kelvane> --headless --classic ${options} --level 1 --data-dir ${_data}
                   --package ${KELVANE_PACKAGE_DIR} --script ${CMAKE_CURRENT_LIST_DIR}/scripts/desktop_${name}.kvs)
  set_tests_properties(DesktopHostScript.${name} PROPERTIES TIMEOUT 60 FIXTURES_REQUIRED desktop_host_${name})
endforeach()

# The JVM test: a real JVM loads the bridge library and runs the core through Kelvane.runCore with a
# script, against Java host classes that record every call. One run per host variant: "full" has every
# host method, "bare" lacks several of them.
if(NOT KELVANE_JNI_AVAILABLE OR NOT Java_JAVAC_EXECUTABLE OR NOT Java_JAVA_EXECUTABLE)
  message(STATUS "JVM host test: skipped (the JNI bridge library is not built)")
  return()
endif()

set(_java_src ${CMAKE_CURRENT_LIST_DIR}/java)
set(_java_out ${CMAKE_CURRENT_BINARY_DIR}/jvm)
file(GLOB _java_common CONFIGURE_DEPENDS ${_java_src}/common/cn/tarvex/game/kelvanehd/*.java)
file(GLOB _java_harness CONFIGURE_DEPENDS ${_java_src}/harness/*.java)

set(_java_stamps)
foreach(variant full bare)
  file(GLOB _java_variant CONFIGURE_DEPENDS ${_java_src}/${variant}/cn/tarvex/game/kelvanehd/*.java)
  add_custom_command(
    OUTPUT ${_java_out}/${variant}.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_java_out}/${variant}
    COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${_java_out}/${variant}
            ${_java_variant} ${_java_common}
    COMMAND ${CMAKE_COMMAND} -E touch ${_java_out}/${variant}.stamp
    DEPENDS ${_java_variant} ${_java_common}
    COMMENT "Compiling the Java test host (${variant})")
  list(APPEND _java_stamps ${_java_out}/${variant}.stamp)
endforeach()
add_custom_command(
  OUTPUT ${_java_out}/harness.stamp
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${_java_out}/harness ${_java_harness}
  COMMAND ${CMAKE_COMMAND} -E touch ${_java_out}/harness.stamp
  DEPENDS ${_java_harness}
  COMMENT "Compiling the JVM test harness")
add_custom_target(jvm_host_test_classes ALL DEPENDS ${_java_stamps} ${_java_out}/harness.stamp kelvane_jni)

# Under the sanitizers the JVM must load the sanitizer runtime first, and HotSpot's own use of SIGSEGV
# (null checks, safepoints) must reach HotSpot rather than the sanitizer. AddressSanitizer and
# UndefinedBehaviorSanitizer stay on; LeakSanitizer cannot stop a JVM's threads to scan them (its
# tracer faults on the VM's guard pages), so leaks are left to the unit tests of the same code.
set(_jvm_env)
if(KELVANE_SANITIZE)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang's shared runtime, the one the bridge library is linked with (app/jni/CMakeLists.txt).
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                    OUTPUT_VARIABLE _rtdir OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(_libasan "${_rtdir}/libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so")
  else()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE _libasan OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT IS_ABSOLUTE "${_libasan}" OR NOT EXISTS "${_libasan}")
    message(STATUS "JVM host test: skipped in this sanitizer build (no shared sanitizer runtime to preload "
      "into the JVM for ${CMAKE_CXX_COMPILER_ID})")
    return()
  endif()
  set(_jvm_env
    "LD_PRELOAD=${_libasan}"
    "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0:abort_on_error=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

foreach(variant full bare)
  set(_data ${CMAKE_CURRENT_BINARY_DIR}/jvm/data-${variant})
  # Every run starts from an empty data folder.
  add_test(NAME jvm_host_${variant}_clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${_data})
  set_tests_properties(jvm_host_${variant}_clean PROPERTIES FIXTURES_SETUP jvm_data_${variant})
  add_test(NAME jvm_host_${variant}
    COMMAND ${CMAKE_COMMAND} -E env ${_jvm_env}
      ${Java_JAVA_EXECUTABLE} -Xcheck:jni -Djava.library.path=${CMAKE_BINARY_DIR}/lib
      -cp ${_java_out}/harness HostTest ${_java_out}/${variant}
      ${CMAKE_CURRENT_LIST_DIR}/scripts/jni_${variant}.calls
      --headless --classic --level 1 --data-dir ${_data} --package ${KELVANE_PACKAGE_DIR}
      --script ${CMAKE_CURRENT_LIST_DIR}/scripts/jni_${variant}.kvs)
  # -Xcheck:jni reports leaked local references and calls made with an exception pending as warnings.
  set_tests_properties(jvm_host_${variant} PROPERTIES
    TIMEOUT 120
    FAIL_REGULAR_EXPRESSION "WARNING in native method|JNI local refs|FATAL ERROR"
    FIXTURES_REQUIRED jvm_data_${variant})
endforeach()
