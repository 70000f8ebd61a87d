# ruvexImageRead of a 4096 x 4096 JPEG beside libjpeg-turbo's own djpeg
# decoding the same file to a file (the target: within 1.2 times), and
# the PNG writer beside cjpeg for scale.  Best of several runs; no display
# needed:
#   TCLLIBPATH=build tclsh bench/image_file.tcl ?side?
package require ruvexutil

proc best {runs script} {
    set best 1e30
    for {set i 0} {$i < $runs} {incr i} {
        set us [lindex [uplevel 1 [list time $script]] 0]
        set best [expr {min($best, $us)}]
    }
    return $best
}

set side [expr {$argc > 0 ? [lindex $argv 0] : 4096}]
set dir [file join [pwd] bench-image-file-[pid]]
file mkdir $dir
set ppm [file join $dir picture.ppm]
set jpeg [file join $dir picture.jpg]

# A picture with gradients, edges and fine texture: one row of waves and
# noise, each later row the row above shifted and shaded.
set seed 1
set row ""
for {set x 0} {$x < $side} {incr x} {
    set seed [expr {($seed * 1103515245 + 12345) % 2147483648}]
    set n [expr {($seed >> 16) % 24}]
    append row [binary format ccc [expr {int(127 + 100 * sin($x / 37.0)) + $n}] \
        [expr {int(127 + 90 * sin($x / 11.0 + 1)) + $n}] [expr {($x / 64 % 2) * 120 + 60 + $n}]]
}
set f [open $ppm wb]
puts -nonewline $f "P6\n$side $side\n255\n"
for {set y 0} {$y < $side} {incr y} {
    set k [expr {($y * 7 % $side) * 3}]
    puts -nonewline $f [string range $row $k end][string range $row 0 [expr {$k - 1}]]
}
close $f
exec cjpeg -quality 90 -outfile $jpeg $ppm
file delete $ppm

set djpegUs [best 5 {exec djpeg -outfile [file join $dir out.ppm] $jpeg}]
set readUs [best 5 {delete_GLubyte [dict get [ruvexImageRead $jpeg] vector]}]
set image [ruvexImageRead $jpeg]
set writeUs [best 3 {ruvexImageWrite [file join $dir out.png] [dict get $image vector] $side $side 3}]
delete_GLubyte [dict get $image vector]

puts [format "%-44s %10s %10s" case ms ratio]
puts [format "%-44s %10.1f %10.2f" "ruvexImageRead ${side}x$side JPEG ([expr {[file size $jpeg] / 1024}] KiB)" \
    [expr {$readUs / 1e3}] [expr {double($readUs) / $djpegUs}]]
puts [format "%-44s %10.1f %10.2f" "djpeg to a file (the peer)" [expr {$djpegUs / 1e3}] 1.0]
puts [format "%-44s %10.1f" "ruvexImageWrite ${side}x$side RGB PNG" [expr {$writeUs / 1e3}]]
file delete -force $dir
