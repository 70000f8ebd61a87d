# Typed-vector costs seen from a script, each beside the plain-Tcl peer in
# the same run.  Run by hand on a display:
#   TCLLIBPATH=build DISPLAY=... tclsh bench/vectors.tcl
package require Tk
wm withdraw .
package require ruvexutil 0.3.3

# Best of three runs of a script, in nanoseconds per iteration.
proc best {script iterations} {
    set best Inf
    for {set run 0} {$run < 3} {incr run} {
        set us [lindex [uplevel 1 [list time $script 1]] 0]
        set ns [expr {$us * 1000.0 / $iterations}]
        if {$ns < $best} {set best $ns}
    }
    return $best
}

proc setitemLoop {v n len} {
    for {set i 0} {$i < $n} {incr i} {
        float_setitem $v [expr {$i % $len}] 1.5
    }
}
proc lsetLoop {n len} {
    set l [lrepeat $len 0.0]
    for {set i 0} {$i < $n} {incr i} {
        lset l [expr {$i % $len}] 1.5
    }
}
proc getitemLoop {v n len} {
    for {set i 0} {$i < $n} {incr i} {
        float_getitem $v [expr {$i % $len}]
    }
}
proc lindexLoop {n len} {
    set l [lrepeat $len 1.5]
    for {set i 0} {$i < $n} {incr i} {
        lindex $l [expr {$i % $len}]
    }
}
proc emptyLoop {n len} {
    for {set i 0} {$i < $n} {incr i} {
        expr {$i % $len}
    }
}
proc viaByteArray {values v} {
    ruvexByteArray2Vector [binary format f* $values] $v [expr {4 * [llength $values]}] 0 0
}
proc viaSetitem {values v} {
    set i 0
    foreach x $values {
        float_setitem $v $i $x
        incr i
    }
}

set n 1000000
set len 1000
set v [new_float $len]

set rows {}
lappend rows [list "float_setitem, per call" [best {setitemLoop $v $n $len} $n] \
                  "lset, per call" [best {lsetLoop $n $len} $n]]
lappend rows [list "float_getitem, per call" [best {getitemLoop $v $n $len} $n] \
                  "lindex, per call" [best {lindexLoop $n $len} $n]]

set values {}
for {set i 0} {$i < $n} {incr i} {lappend values [expr {$i * 0.5}]}
set big [new_float $n]
lappend rows [list "list -> vector: binary format f* + ruvexByteArray2Vector, per element" \
                  [best {viaByteArray $values $big} $n] \
                  "list -> vector: float_setitem loop, per element" \
                  [best {viaSetitem $values $big} $n]]
lappend rows [list "(loop and index arithmetic alone)" [best {emptyLoop $n $len} $n] "" ""]
if {[float_getitem $big [expr {$n - 1}]] != ($n - 1) * 0.5} {
    error "list -> vector copy is wrong"
}

puts [format "%-72s %10s   %-48s %10s" operation ns peer ns]
foreach row $rows {
    lassign $row what ns peer peerNs
    if {$peerNs eq ""} {
        puts [format "%-72s %10.1f" $what $ns]
    } else {
        puts [format "%-72s %10.1f   %-48s %10.1f" $what $ns $peer $peerNs]
    }
}
delete_float $v
delete_float $big
exit
