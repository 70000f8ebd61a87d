# What it costs to hand a large model to OpenGL: kexBuffers (vertex and
# element buffers, for shader programs) beside kexList (a display list of
# the same drawing), smooth or flat and textured, on a torus of size x size
# quads (2 x size^2 triangles; 1000 gives 2M) with a texture coordinate
# per vertex.  Each is the median of several runs, ending with glFinish
# so the GL's own copy is counted, and its objects deleted after.  The
# worker threads are RUVEX_THREADS' (default: every core):
#   TCLLIBPATH=build xvfb-run -a tclsh bench/buffers.tcl ?size? ?runs?
package require Tk
package require ruvexutil
package require ruvexgl
package require ruvexpelm

set size [expr {[llength $argv] > 0 ? [lindex $argv 0] : 1000}]
set runs [expr {[llength $argv] > 1 ? [lindex $argv 1] : 5}]

set file [file join [pwd] bench-buffers-[pid].obj]
set f [open $file w]
set pi [expr {acos(-1)}]
for {set i 0} {$i < $size} {incr i} {
    set u [expr {2 * $pi * $i / $size}]
    for {set j 0} {$j < $size} {incr j} {
        set v [expr {2 * $pi * $j / $size}]
        set r [expr {0.7 + 0.3 * cos($v)}]
        puts $f [format "v %.6f %.6f %.6f\nvt %.6f %.6f" [expr {$r * cos($u)}] \
            [expr {$r * sin($u)}] [expr {0.3 * sin($v)}] [expr {double($i) / $size}] \
            [expr {double($j) / $size}]]
    }
}
for {set i 0} {$i < $size} {incr i} {
    set i2 [expr {($i + 1) % $size}]
    for {set j 0} {$j < $size} {incr j} {
        set j2 [expr {($j + 1) % $size}]
        set a [expr {$i * $size + $j + 1}]
        set b [expr {$i2 * $size + $j + 1}]
        set c [expr {$i2 * $size + $j2 + 1}]
        set d [expr {$i * $size + $j2 + 1}]
        puts $f "f $a/$a $b/$b $c/$c $d/$d"
    }
}
close $f
set model [kexReadOBJ $file]
file delete $file
kexVertexNormals $model 90.0
kexFacetNormals $model

proc median {values} {
    lindex [lsort -real $values] [expr {[llength $values] / 2}]
}

# Milliseconds of script, median of the runs; cleanup runs untimed.
proc timed {script cleanup} {
    set times {}
    for {set r 0} {$r < $::runs} {incr r} {
        set t0 [clock microseconds]
        set result [uplevel #0 $script]
        glFinish
        lappend times [expr {([clock microseconds] - $t0) / 1000.0}]
        uplevel #0 [list apply [list result $cleanup] $result]
    }
    median $times
}

pelm .w -width 64 -height 64 -glversion 3.3
pack .w
update
.w makecurrent

set threads [expr {[info exists env(RUVEX_THREADS)] ? $env(RUVEX_THREADS) : "all"}]
puts [format "%d triangles, %s threads, median of %d runs, ms" \
    [KEXmodel_numtriangles_get $model] $threads $runs]
puts [format "%-16s %14s %10s %10s %8s" mode "buffer verts" kexList kexBuffers ratio]
foreach {name mode} [list "smooth+texture" [expr {$KEX_SMOOTH | $KEX_TEXTURE}] \
        "flat+texture" [expr {$KEX_FLAT | $KEX_TEXTURE}]] {
    set list [timed {kexList $model $mode} {glDeleteLists $result 1}]
    set buffers [timed {kexBuffers $model $mode} {kexFreeBuffers $result}]
    set b [kexBuffers $model $mode]
    puts [format "%-16s %14d %10.1f %10.1f %8.2f" $name [dict get $b vertices] $list $buffers \
        [expr {$buffers / $list}]]
    kexFreeBuffers $b
}
exit
