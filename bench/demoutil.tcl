# ruvexdemoutil benchmarks: the photo height map, beside a plain copy of
# the same photo into a vector (ruvexPhoto2Vector) as the reference for
# one pass over the pixels; the raw image reader beside Tcl reading the
# same file.  Best of several runs.  Needs a display (Tk photos):
#   TCLLIBPATH=build DISPLAY=... tclsh bench/demoutil.tcl
package require Tk
wm withdraw .
package require ruvexutil
package require ruvexdemoutil

proc best {runs script} {
    set best 1e30
    for {set i 0} {$i < $runs} {incr i} {
        set us [lindex [uplevel 1 [list time $script]] 0]
        set best [expr {min($best, $us)}]
    }
    return $best
}

set side 1024
image create photo photo -width $side -height $side
photo put #4080c0 -to 0 0 $side $side
set copy [new_GLubyte [expr {$side * $side * 4}]]
set copyUs [best 5 {ruvexPhoto2Vector photo $copy}]

puts [format "%-34s %10s %12s %10s" case ms ns/vertex ratio]
foreach res {1 2 4} {
    set squares [expr {(($side + $res - 1) / $res) ** 2}]
    set vtx [new_float [expr {18 * $squares}]]
    set tex [new_float [expr {12 * $squares}]]
    set us [best 5 {ruvexDemoUtilPhoto2Heightmap photo $vtx $tex 1 $res}]
    puts [format "%-34s %10.2f %12.2f %10.2f" "heightmap ${side}x$side res $res" \
        [expr {$us / 1e3}] [expr {$us * 1e3 / (6 * $squares)}] [expr {double($us) / $copyUs}]]
    delete_float $vtx
    delete_float $tex
}
puts [format "%-34s %10.2f" "ruvexPhoto2Vector ${side}x$side" [expr {$copyUs / 1e3}]]

set file [file join [pwd] bench-image-[pid].raw]
set f [open $file wb]
puts -nonewline $f [binary format II 2048 2048][string repeat \x55 [expr {2048 * 2048 * 3}]]
close $f
set size [new_GLsizei 1]
set readUs [best 5 {delete_GLubyte [ruvexReadImage $file $size $size]}]
set tclUs [best 5 {set f [open $file rb]; read $f; close $f}]
puts [format "%-34s %10.2f %12s %10.2f" "ruvexReadImage 2048x2048" [expr {$readUs / 1e3}] - [expr {double($readUs) / $tclUs}]]
puts [format "%-34s %10.2f" "Tcl read of the same file" [expr {$tclUs / 1e3}]]
file delete $file
exit
