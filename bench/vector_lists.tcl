# Lists in and out of typed vectors, 1M elements: ruvexVectorFromList and
# ruvexVectorToList beside the byte-array path (binary format + a new
# vector + ruvexByteArray2Vector; ruvexVector2ByteArray + binary scan) in
# the same run.  Needs no display:
#   TCLLIBPATH=build tclsh bench/vector_lists.tcl
package require ruvexutil 0.3.3

# Best of five runs of a script, in nanoseconds per element.
proc best {script n} {
    set best Inf
    for {set run 0} {$run < 5} {incr run} {
        set us [lindex [uplevel 1 [list time $script 1]] 0]
        set best [expr {min($best, $us * 1000.0 / $n)}]
    }
    return $best
}

proc viaBinaryIn {type code size values} {
    set v [new_$type [llength $values]]
    ruvexByteArray2Vector [binary format $code* $values] $v [expr {$size * [llength $values]}] 0 0
    return $v
}
proc viaBinaryOut {code size v n} {
    set bytes [binary format x[expr {$size * $n}]]
    ruvexVector2ByteArray $v $bytes [expr {$size * $n}] 0 0
    binary scan $bytes $code* values
    return $values
}

set n 1000000
puts [format "%-10s %14s %14s %7s   %14s %14s %7s" type FromList binary ratio ToList binary ratio]
foreach {type code size make} {
    float   f 4 {expr {$i * 0.5}}
    double  d 8 {expr {$i * 0.25}}
    int     i 4 {expr {$i - 500000}}
    GLubyte c 1 {expr {$i & 127}}
} {
    set values {}
    for {set i 0} {$i < $n} {incr i} {lappend values [eval $make]}

    set in [best {delete_$type [ruvexVectorFromList $type $values]} $n]
    set inPeer [best {delete_$type [viaBinaryIn $type $code $size $values]} $n]

    set v [ruvexVectorFromList $type $values]
    set out [best {ruvexVectorToList $type $v $n} $n]
    set outPeer [best {viaBinaryOut $code $size $v $n} $n]
    if {[ruvexVectorToList $type $v $n] != $values} {
        error "$type: the list read back differs"
    }
    delete_$type $v

    puts [format "%-10s %11.1f ns %11.1f ns %7.2f   %11.1f ns %11.1f ns %7.2f" $type \
        $in $inPeer [expr {$in / $inPeer}] $out $outPeer [expr {$out / $outPeer}]]
}
