# fuzz-commands seed 15 batch 504 call 167: ruvexgl glMultiTexSubImage2DEXT, signal 6 cmd_glMultiTexSubImage2DEXT glregistry_4.cpp; arg 1 GLenum: edge integer; arg 5 GLint: count
# Run: TCLLIBPATH=build tclsh THIS (or tools/fuzz-commands replay THIS).
# fuzz-commands prologue (offscreen)
package require ruvexutil
package require ruvexdemoutil
package require ruvexgl
set ctx [ruvexglContext create -width 32 -height 32]

# SWIG writes a pointer as its bytes in memory order, two hex digits each.
proc ptrAddr {p} {
    if {![regexp {^_([0-9a-f]+)_p_(.*)$} $p -> hex tag]} {return 0}
    set a 0
    for {set i [expr {[string length $hex] - 2}]} {$i >= 0} {incr i -2} {
        set a [expr {$a * 256 + 0x[string range $hex $i $i+1]}]
    }
    return $a
}
proc ptrString {a tag} {
    set hex ""
    for {set i 0} {$i < 8} {incr i} {
        append hex [format %02x [expr {($a >> (8 * $i)) & 0xff}]]
    }
    return _${hex}_p_$tag
}
proc ptrTag {p} {
    if {[regexp {^_[0-9a-f]+_p_(.*)$} $p -> tag]} {return $tag}
    return void
}
# The address moved by delta bytes, the same tag.
proc forge {p delta} {ptrString [expr {[ptrAddr $p] + $delta}] [ptrTag $p]}
# The same address under another type's tag.
proc retag {p tag} {ptrString [ptrAddr $p] $tag}
# An address no block holds.
proc addr {a tag} {ptrString $a $tag}
# Written beside and renamed: children share the folder.
set f [open fuzz-cube.obj.[pid] w]
puts $f "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\ng side\nf 1/1/1 2/2/1 3/2/1\nf 1/1/1 3/2/1 4/1/1"
close $f
file rename -force fuzz-cube.obj.[pid] fuzz-cube.obj

# The calls:
catch {set p14 [new_GLbyte 4]}
catch {glMultiTexSubImage2DEXT 4294967295 4 33082 32919 64 2 1 2 0 $p14}
puts {fuzz-commands: no crash}
exit 0
