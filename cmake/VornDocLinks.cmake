# The relative links of installed Markdown documents: mended when they are
# installed (vorn_mend_doc_links), checked by the tests (vorn_check_doc_links).
# The documents are written for the source tree, where a link may point at a
# folder that no installation holds (web/) or at LICENSE, whose text a
# Debian package keeps in its copyright file instead.
#
# A link is [text](target) or ![text](target) outside code: fenced blocks
# and `code spans` are left alone. Its target is a path relative to the
# document, a #fragment of a heading, or both; targets with a scheme
# (https:, mailto:) are not followed.
include_guard(GLOBAL)
# Also when included by an install script, which runs with CMake's oldest
# policies: lists keep their empty elements (a document's blank lines).
cmake_policy(VERSION 3.25)

# Markdown is full of brackets, semicolons and backslashes, which CMake's
# lists take for their own; each becomes a control byte while a text is
# worked on, and its lines then make a safe list. Inside code spans the
# bytes that make a link are masked as well. Each pair is the code of a
# byte and the code of the byte that stands in for it.
set(vorn_doc_stand_ins 92=4 59=3 91=1 93=2) # \ ; [ ]
set(vorn_doc_code_masks 1=5 2=6 40=7) # [ ] ( in code
foreach(code 1 2)
  string(ASCII ${code} vorn_doc_byte_${code})
endforeach()
set(vorn_doc_open "${vorn_doc_byte_1}")
set(vorn_doc_close "${vorn_doc_byte_2}")

# Replaces each byte of the pairs (FROM=TO codes) by its stand-in, or with
# BACK each stand-in by its byte, the pairs in reverse order.
function(vorn_doc_replace_bytes text pairs direction variable)
  if(direction STREQUAL "BACK")
    list(REVERSE pairs)
  endif()
  foreach(pair IN LISTS pairs)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    if(direction STREQUAL "BACK")
      set(swap ${from})
      set(from ${to})
      set(to ${swap})
    endif()
    string(ASCII ${from} from)
    string(ASCII ${to} to)
    string(REPLACE "${from}" "${to}" text "${text}")
  endforeach()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(vorn_doc_encode text variable)
  vorn_doc_replace_bytes("${text}" "${vorn_doc_stand_ins}" FORTH text)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(vorn_doc_decode text variable)
  vorn_doc_replace_bytes("${text}" "${vorn_doc_code_masks}" BACK text)
  vorn_doc_replace_bytes("${text}" "${vorn_doc_stand_ins}" BACK text)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# The lines of a document, encoded, as a list.
function(vorn_doc_read_lines file variable)
  file(READ "${file}" text)
  vorn_doc_encode("${text}" text)
  string(REPLACE "\n" ";" lines "${text}")
  set(${variable} "${lines}" PARENT_SCOPE)
endfunction()

# Whether a line is prose, outside fenced code: in_fence carries the state
# from one line to the next, and a fence line itself is no prose.
function(vorn_doc_follow_fences line fence_variable prose_variable)
  set(prose FALSE)
  if(line MATCHES "^ *(```|~~~)")
    if(${${fence_variable}})
      set(${fence_variable} FALSE PARENT_SCOPE)
    else()
      set(${fence_variable} TRUE PARENT_SCOPE)
    endif()
  elseif(NOT ${${fence_variable}})
    set(prose TRUE)
  endif()
  set(${prose_variable} ${prose} PARENT_SCOPE)
endfunction()

# A line outside fenced code, with its code spans masked so that no link is
# found inside one.
function(vorn_doc_mask_code line variable)
  string(REPLACE "`" ";" pieces "${line}")
  set(masked "")
  set(in_code FALSE)
  set(first TRUE)
  foreach(piece IN LISTS pieces)
    if(NOT first)
      string(APPEND masked "`")
    endif()
    set(first FALSE)
    if(in_code)
      vorn_doc_replace_bytes("${piece}" "${vorn_doc_code_masks}" FORTH piece)
      set(in_code FALSE)
    else()
      set(in_code TRUE)
    endif()
    string(APPEND masked "${piece}")
  endforeach()
  set(${variable} "${masked}" PARENT_SCOPE)
endfunction()

# GitHub's anchor of a heading: lower case, without punctuation, blanks as
# hyphens.
function(vorn_doc_anchor heading variable)
  string(TOLOWER "${heading}" anchor)
  string(REGEX REPLACE "[^a-z0-9 _-]" "" anchor "${anchor}")
  string(REPLACE " " "-" anchor "${anchor}")
  set(${variable} "${anchor}" PARENT_SCOPE)
endfunction()

# The anchors of a document's headings; a repeated heading gets -1, -2, ...
function(vorn_doc_anchors file variable)
  get_property(known GLOBAL PROPERTY "vorn_doc_anchors:${file}" SET)
  if(NOT known)
    vorn_doc_read_lines("${file}" lines)
    set(anchors "")
    set(in_fence FALSE)
    foreach(line IN LISTS lines)
      vorn_doc_follow_fences("${line}" in_fence prose)
      if(prose AND line MATCHES "^#+[ \t]+(.*[^ \t#])[ \t#]*$")
        vorn_doc_anchor("${CMAKE_MATCH_1}" anchor)
        set(unique "${anchor}")
        set(count 0)
        while(unique IN_LIST anchors)
          math(EXPR count "${count} + 1")
          set(unique "${anchor}-${count}")
        endwhile()
        list(APPEND anchors "${unique}")
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY "vorn_doc_anchors:${file}" "${anchors}")
  endif()
  get_property(anchors GLOBAL PROPERTY "vorn_doc_anchors:${file}")
  set(${variable} "${anchors}" PARENT_SCOPE)
endfunction()

# Calls handler(document path fragment result) for every relative link of a
# document: path is the target without its #fragment (empty for a link into
# the document itself). The handler sets result to KEEP, to UNLINK (the link
# gives way to its text) or to a new path. Returns the document's text with
# the handlers' changes.
function(vorn_doc_walk_links document handler variable)
  set(link_pattern "(!?)${vorn_doc_open}([^${vorn_doc_open}${vorn_doc_close}]*)${vorn_doc_close}\\(([^)]*)\\)")
  vorn_doc_read_lines("${document}" lines)
  set(output_lines "")
  set(in_fence FALSE)
  foreach(line IN LISTS lines)
    vorn_doc_follow_fences("${line}" in_fence prose)
    if(prose)
      vorn_doc_mask_code("${line}" rest)
      set(line "")
      while(rest MATCHES "${link_pattern}")
        set(link "${CMAKE_MATCH_0}")
        set(link_text "${CMAKE_MATCH_2}")
        set(target "${CMAKE_MATCH_3}")
        string(FIND "${rest}" "${link}" at)
        string(SUBSTRING "${rest}" 0 ${at} before)
        string(LENGTH "${link}" link_length)
        math(EXPR after "${at} + ${link_length}")
        string(SUBSTRING "${rest}" ${after} -1 rest)
        string(APPEND line "${before}")
        # <target> and a "title" after the target are allowed.
        string(REGEX REPLACE "^<([^>]*)>.*" "\\1" target "${target}")
        string(REGEX REPLACE "[ \t].*" "" target "${target}")
        if(target MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:" OR target STREQUAL "")
          string(APPEND line "${link}")
          continue()
        endif()
        string(FIND "${target}" "#" hash)
        if(hash EQUAL -1)
          set(path "${target}")
          set(fragment "")
        else()
          string(SUBSTRING "${target}" 0 ${hash} path)
          math(EXPR hash "${hash} + 1")
          string(SUBSTRING "${target}" ${hash} -1 fragment)
        endif()
        vorn_doc_decode("${path}" decoded_path)
        cmake_language(CALL ${handler} "${document}" "${decoded_path}" "${fragment}" result)
        if(result STREQUAL "KEEP")
          string(APPEND line "${link}")
        elseif(result STREQUAL "UNLINK")
          string(APPEND line "${link_text}")
        else()
          vorn_doc_encode("${result}" result)
          if(NOT fragment STREQUAL "")
            string(APPEND result "#${fragment}")
          endif()
          string(APPEND line "${CMAKE_MATCH_1}${vorn_doc_open}${link_text}${vorn_doc_close}(${result})")
        endif()
      endwhile()
      string(APPEND line "${rest}")
    endif()
    list(APPEND output_lines "${line}")
  endforeach()
  list(JOIN output_lines "\n" text)
  vorn_doc_decode("${text}" text)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(vorn_doc_markdown_files directory variable)
  file(GLOB_RECURSE documents LIST_DIRECTORIES false "${directory}/*.md")
  list(SORT documents)
  set(${variable} "${documents}" PARENT_SCOPE)
endfunction()

# A link to a file or folder that is not installed gives way to its text; a
# link to LICENSE, where a copyright file stands in its place, goes there.
function(vorn_doc_mend_link document path fragment variable)
  get_filename_component(directory "${document}" DIRECTORY)
  if(path STREQUAL "" OR EXISTS "${directory}/${path}")
    set(${variable} KEEP PARENT_SCOPE)
    return()
  endif()
  get_filename_component(name "${path}" NAME)
  get_filename_component(path_directory "${path}" DIRECTORY)
  if(name STREQUAL "LICENSE" AND EXISTS "${directory}/${path_directory}/copyright")
    if(path_directory STREQUAL "")
      set(${variable} "copyright" PARENT_SCOPE)
    else()
      set(${variable} "${path_directory}/copyright" PARENT_SCOPE)
    endif()
  else()
    set(${variable} UNLINK PARENT_SCOPE)
  endif()
endfunction()

function(vorn_mend_doc_links directory)
  vorn_doc_markdown_files("${directory}" documents)
  foreach(document IN LISTS documents)
    file(READ "${document}" before)
    vorn_doc_walk_links("${document}" vorn_doc_mend_link after)
    if(NOT after STREQUAL before)
      file(WRITE "${document}" "${after}")
      message(STATUS "Mended links: ${document}")
    endif()
  endforeach()
endfunction()

# Every problem goes to the global property vorn_doc_link_problems.
function(vorn_doc_check_link document path fragment variable)
  set(${variable} KEEP PARENT_SCOPE)
  set_property(GLOBAL APPEND PROPERTY vorn_doc_links_followed "${document}")
  get_filename_component(directory "${document}" DIRECTORY)
  set(target "${document}")
  if(NOT path STREQUAL "")
    set(target "${directory}/${path}")
    if(NOT EXISTS "${target}")
      set_property(GLOBAL APPEND PROPERTY vorn_doc_link_problems
                   "${document}: ${path} does not exist")
      return()
    endif()
  endif()
  if(NOT fragment STREQUAL "")
    if(IS_DIRECTORY "${target}" OR NOT target MATCHES "\\.md$")
      set_property(GLOBAL APPEND PROPERTY vorn_doc_link_problems
                   "${document}: ${path}#${fragment} points into a file that is no document")
      return()
    endif()
    vorn_doc_anchors("${target}" anchors)
    if(NOT fragment IN_LIST anchors)
      set_property(GLOBAL APPEND PROPERTY vorn_doc_link_problems
                   "${document}: ${path}#${fragment}: no such heading")
    endif()
  endif()
endfunction()

# Sets problems to the problems found (empty when every link works) and
# followed to the number of links followed.
function(vorn_check_doc_links directory problems followed)
  set_property(GLOBAL PROPERTY vorn_doc_link_problems "")
  set_property(GLOBAL PROPERTY vorn_doc_links_followed "")
  vorn_doc_markdown_files("${directory}" documents)
  foreach(document IN LISTS documents)
    vorn_doc_walk_links("${document}" vorn_doc_check_link ignored)
  endforeach()
  get_property(found GLOBAL PROPERTY vorn_doc_link_problems)
  get_property(links GLOBAL PROPERTY vorn_doc_links_followed)
  list(LENGTH links count)
  set(${problems} "${found}" PARENT_SCOPE)
  set(${followed} ${count} PARENT_SCOPE)
endfunction()
