# The layers of the game and the rule between them: a folder includes only itself and the layers
# below it, never a layer above and never a sibling of its own layer. The build enforces the rule:
# each layer's sources find game headers through one include root of their own,
# build/include/<layer>/, which holds a link to the folder of every layer they may see and nothing
# else. An include that runs back up names a file that is not there, and the compiler stops.
#
#   kelvane_layer(<folder> [BELOW <layer>...] [SOURCES_EXCLUDE <regex>...] [LINK <target>...])
#
# makes the static library kelvane_<folder> from <folder>/**.cpp, sets its include root, and links
# the libraries of the layers named BELOW (and what they link, so a layer sees everything under it).
# kelvane_layer_root(<folder> [BELOW ...]) only makes the include root (the engine has its own
# CMakeLists and takes its root from KELVANE_INCLUDE_ROOT_<folder>).

set(KELVANE_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

function(kelvane_layer_root name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "BELOW")
  set(seen ${name})
  foreach(below ${arg_BELOW})
    if(NOT DEFINED KELVANE_LAYER_SEES_${below})
      message(FATAL_ERROR "layer ${name}: ${below} must be declared before the layers above it")
    endif()
    list(APPEND seen ${KELVANE_LAYER_SEES_${below}})
  endforeach()
  list(REMOVE_DUPLICATES seen)
  list(SORT seen)

  # The links are made at configure time and kept when they are already right (a header reached
  # through a link that never changes keeps its place in the dependency files).
  set(root ${KELVANE_INCLUDE_ROOTS}/${name})
  file(MAKE_DIRECTORY ${root})
  file(GLOB present RELATIVE ${root} ${root}/*)
  foreach(entry ${present})
    if(NOT entry IN_LIST seen)
      file(REMOVE ${root}/${entry})
    endif()
  endforeach()
  foreach(folder ${seen})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()

  set(KELVANE_LAYER_SEES_${name} ${seen} PARENT_SCOPE)
  set(KELVANE_INCLUDE_ROOT_${name} ${root} PARENT_SCOPE)
  set_property(GLOBAL APPEND PROPERTY KELVANE_LAYERS ${name})
endfunction()

function(kelvane_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "BELOW;SOURCES_EXCLUDE;LINK")
  kelvane_layer_root(${name} BELOW ${arg_BELOW})
  set(KELVANE_LAYER_SEES_${name} ${KELVANE_LAYER_SEES_${name}} PARENT_SCOPE)
  set(KELVANE_INCLUDE_ROOT_${name} ${KELVANE_INCLUDE_ROOT_${name}} PARENT_SCOPE)

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${name}/*.cpp)
  foreach(regex ${arg_SOURCES_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${regex}")
  endforeach()
  set(target kelvane_${name})
  add_library(${target} STATIC ${sources})
  # PUBLIC: the layers above see this one's folders too, which they would see through their own
  # root anyway; nothing here names the project root.
  target_include_directories(${target} PUBLIC ${KELVANE_INCLUDE_ROOT_${name}})
  set(below_targets)
  foreach(below ${arg_BELOW})
    list(APPEND below_targets kelvane_${below})
  endforeach()
  target_link_libraries(${target} PUBLIC ${below_targets} ${arg_LINK})
endfunction()

# The probes of the rule, for the test that proves it (cmake/LayerIncludeCheck.cmake): object
# libraries left out of the default build, each compiling one small source in the context of one
# layer (its flags, its include root, what it links). Per layer, one probe includes every header of
# the layer and must build (so a header that reaches up fails too, not only a source), and one per
# folder the layer may not see includes a header of that folder and must be refused. Writes the
# list of probes to `list_file`, one "expect|layer|header|target" a line.
function(kelvane_layer_probes list_file)
  get_property(layers GLOBAL PROPERTY KELVANE_LAYERS)
  set(probe_dir ${CMAKE_BINARY_DIR}/layer-probes)
  set(lines)
  foreach(layer ${layers})
    file(GLOB_RECURSE own RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${layer}/*.h)
    # JNI headers need the JDK's and are compiled into the bridge library only.
    list(FILTER own EXCLUDE REGEX "/jni/")
    list(SORT own)
    set(content "// Every header of ${layer}/, in ${layer}'s own include context.\n")
    foreach(header ${own})
      string(APPEND content "#include \"${header}\"\n")
    endforeach()
    _kelvane_layer_probe(${layer} "${content}" own_headers)
    list(APPEND lines "builds|${layer}|${layer}/*.h|${_probe}")

    set(refused)
    foreach(other ${layers})
      if(NOT other IN_LIST KELVANE_LAYER_SEES_${layer})
        file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${other}/*.h)
        list(FILTER headers EXCLUDE REGEX "/jni/")
        if(headers)
          list(SORT headers)
          list(GET headers 0 header)
          list(APPEND refused ${header})
        endif()
      endif()
    endforeach()
    # The two includes that once ran from the foundation up to the host.
    if(layer STREQUAL "foundation")
      list(APPEND refused host/MyShare.h)
    endif()
    list(REMOVE_DUPLICATES refused)
    foreach(header ${refused})
      string(MAKE_C_IDENTIFIER "${header}" id)
      _kelvane_layer_probe(${layer} "#include \"${header}\"\n" ${id})
      list(APPEND lines "refused|${layer}|${header}|${_probe}")
    endforeach()
  endforeach()
  list(JOIN lines "\n" text)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${text}\n")
endfunction()

function(_kelvane_layer_probe layer content id)
  set(target kelvane_probe_${layer}_${id})
  set(source ${CMAKE_BINARY_DIR}/layer-probes/${layer}/${id}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "${content}")
  add_library(${target} OBJECT EXCLUDE_FROM_ALL ${source})
  target_link_libraries(${target} PRIVATE kelvane_${layer})
  set(_probe ${target} PARENT_SCOPE)
endfunction()
