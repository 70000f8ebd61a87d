# Helpers shared by the geometry and byte-order tests: float vectors from
# lists and back, and single-precision reference arithmetic.

# A new float vector holding the values of a list.
proc fvec {values} {
    set v [new_float [llength $values]]
    set i 0
    foreach x $values {
        float_setitem $v $i $x
        incr i
    }
    return $v
}

# The first n elements of a float vector as a list.
proc flist {v n} {
    set r {}
    for {set i 0} {$i < $n} {incr i} {
        lappend r [float_getitem $v $i]
    }
    return $r
}

# x rounded to single precision and widened back.
proc f32 {x} {
    binary scan [binary format f $x] f y
    return $y
}

# Single-precision operations: each result is rounded as a float would be.
proc fmul {a b} {f32 [expr {double($a) * double($b)}]}
proc fadd {a b} {f32 [expr {double($a) + double($b)}]}
proc fsub {a b} {f32 [expr {double($a) - double($b)}]}

# Whether two lists of numbers agree within tol, element by element.
proc near {a b {tol 1e-6}} {
    if {[llength $a] != [llength $b]} {
        return 0
    }
    foreach x $a y $b {
        if {abs($x - $y) > $tol} {
            return 0
        }
    }
    return 1
}
