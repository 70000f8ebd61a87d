# Writes rings.obj and rings.mtl beside this script: two interlocked
# tori (gold and ruby) over a slate slab, the model demos/viewer.tcl
# shows when it is given no file.  Quads with texture coordinates; no
# normals, so the viewer computes them.
#   tclsh demos/models/rings.tcl
set dir [file dirname [file normalize [info script]]]
set pi [expr {acos(-1)}]
set out [open [file join $dir rings.obj] w]
puts $out "# Two interlocked rings over a slab; written by rings.tcl.\nmtllib rings.mtl"
set nv 0
set nt 0

# A torus of radii big and small around an axis: "xy" or "xz" plane,
# centred at (cx, cy, cz), with around x along segments.
proc torus {name material plane cx cy cz big small around along} {
    global out nv nt pi
    set base $nv
    set tbase $nt
    for {set i 0} {$i <= $around} {incr i} {
        set u [expr {2 * $pi * $i / $around}]
        for {set j 0} {$j <= $along} {incr j} {
            set v [expr {2 * $pi * $j / $along}]
            set r [expr {$big + $small * cos($v)}]
            set a [expr {$r * cos($u)}]
            set b [expr {$r * sin($u)}]
            set c [expr {$small * sin($v)}]
            if {$plane eq "xy"} {
                lassign [list $a $b $c] x y z
            } else {
                lassign [list $a $c $b] x y z
            }
            puts $out [format "v %.6f %.6f %.6f" [expr {$cx + $x}] [expr {$cy + $y}] [expr {$cz + $z}]]
            puts $out [format "vt %.6f %.6f" [expr {double($i) / $around}] [expr {double($j) / $along}]]
            incr nv
            incr nt
        }
    }
    puts $out "g $name\nusemtl $material"
    set row [expr {$along + 1}]
    for {set i 0} {$i < $around} {incr i} {
        for {set j 0} {$j < $along} {incr j} {
            set k1 [expr {$base + $i * $row + $j + 1}]
            set k2 [expr {$k1 + $row}]
            set q [list $k1 $k2 [expr {$k2 + 1}] [expr {$k1 + 1}]]
            if {$plane eq "xz"} {set q [lreverse $q]}
            set f f
            foreach k $q {append f " $k/[expr {$k - $base + $tbase}]"}
            puts $out $f
        }
    }
}

torus gold gold xy -0.55 0 0 1.0 0.28 48 16
torus ruby ruby xz 0.55 0 0 1.0 0.28 48 16

# The slab: a box below the rings, one quad per side, wound outwards.
set x0 -2.2; set x1 2.2; set y0 -1.75; set y1 -1.45; set z0 -1.4; set z1 1.4
set first [expr {$nv + 1}]
foreach {x y z} [list $x0 $y0 $z0 $x1 $y0 $z0 $x1 $y1 $z0 $x0 $y1 $z0 \
                      $x0 $y0 $z1 $x1 $y0 $z1 $x1 $y1 $z1 $x0 $y1 $z1] {
    puts $out "v $x $y $z"
    incr nv
}
puts $out "g slab\nusemtl slate"
foreach q {{1 4 3 2} {5 6 7 8} {1 2 6 5} {4 8 7 3} {1 5 8 4} {2 3 7 6}} {
    set f f
    foreach k $q {append f " [expr {$first + $k - 1}]"}
    puts $out $f
}
close $out

set mtl [open [file join $dir rings.mtl] w]
puts $mtl {# Materials of rings.obj.
newmtl gold
Ka 0.25 0.2 0.07
Kd 0.75 0.6 0.23
Ks 0.63 0.56 0.37
Ns 400

newmtl ruby
Ka 0.17 0.01 0.01
Kd 0.61 0.04 0.04
Ks 0.73 0.63 0.63
Ns 600

newmtl slate
Ka 0.05 0.06 0.08
Kd 0.2 0.25 0.32
Ks 0.1 0.1 0.1
Ns 100}
close $mtl
